// Bind group layouts, bind groups, pipeline layouts and render pipelines.
#include "vossmer-gpu/gpu.hpp"

#include <algorithm>
#include <map>

#include "vk.hpp"

namespace vossmer::gpu {

using namespace detail;

namespace detail {

// Each destructor skips a null handle, so an object whose creation failed validation and never got
// a Vulkan handle is destroyed without a Vulkan call. Each one uses the device of the core it
// stored when it was created.
BindGroupLayoutImpl::~BindGroupLayoutImpl() {
    if (layout) vkDestroyDescriptorSetLayout(core->device, layout, nullptr);
}

// The bind group's descriptor set is allocated from the group's own pool. Destroying the pool also
// frees that set, so no separate free is needed.
BindGroupImpl::~BindGroupImpl() {
    if (pool) vkDestroyDescriptorPool(core->device, pool, nullptr);
}

PipelineLayoutImpl::~PipelineLayoutImpl() {
    if (layout) vkDestroyPipelineLayout(core->device, layout, nullptr);
}

RenderPipelineImpl::~RenderPipelineImpl() {
    if (pipeline) vkDestroyPipeline(core->device, pipeline, nullptr);
}

}  // namespace detail

namespace {

// Maps a layout entry's variant to a Vulkan descriptor type. Both the set layout and the
// descriptor writes use this, so the two always agree. For buffers, the binding type and
// has_dynamic_offset pick one of four types: a uniform with a dynamic offset gives
// UNIFORM_BUFFER_DYNAMIC, and a storage buffer without one gives STORAGE_BUFFER. Anything that is
// not a buffer, sampler or texture layout becomes STORAGE_IMAGE.
VkDescriptorType descriptor_type(const BindingType& type) {
    if (auto* b = std::get_if<BufferBindingLayout>(&type)) {
        if (b->type == BufferBindingType::Uniform)
            return b->has_dynamic_offset ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC
                                         : VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
        return b->has_dynamic_offset ? VK_DESCRIPTOR_TYPE_STORAGE_BUFFER_DYNAMIC
                                     : VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    }
    if (std::holds_alternative<SamplerBindingLayout>(type)) return VK_DESCRIPTOR_TYPE_SAMPLER;
    if (std::holds_alternative<TextureBindingLayout>(type)) return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    return VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
}

// Derives the sample type a texture format offers. Depth formats are tested first, so they never
// reach the switch. The listed integer formats give Uint or Sint, and R32Float and Rgba32Float
// give UnfilterableFloat. Every other format falls to Float.
TextureSampleType sample_type_of(TextureFormat f) {
    if (is_depth(f)) return TextureSampleType::Depth;
    switch (f) {
        case TextureFormat::R8Uint:
        case TextureFormat::Rg8Uint:
        case TextureFormat::R16Uint:
        case TextureFormat::R32Uint:
        case TextureFormat::Rgba8Uint:
            return TextureSampleType::Uint;
        case TextureFormat::R32Sint:
            return TextureSampleType::Sint;
        case TextureFormat::R32Float:
        case TextureFormat::Rgba32Float:
            return TextureSampleType::UnfilterableFloat;
        default:
            return TextureSampleType::Float;
    }
}

// Only a request for UnfilterableFloat is widened beyond an exact match. Example: a layout asking
// for UnfilterableFloat accepts an R32Float view, a view whose format falls to Float, or a depth
// view. A layout asking for Float rejects R32Float.
bool sample_type_matches(TextureSampleType wanted, TextureFormat f) {
    const TextureSampleType have = sample_type_of(f);
    if (wanted == have) return true;
    // Filterable floats may also be bound where unfilterable ones are asked,
    // and depth textures where unfilterable floats are.
    if (wanted == TextureSampleType::UnfilterableFloat)
        return have == TextureSampleType::Float || have == TextureSampleType::Depth;
    return false;
}

}  // namespace

// Creation functions return an object even when validation fails, with a null Vulkan handle
// inside. Checking both impl_ and the handle is how callers and other creators tell a usable
// object from a failed one.
bool BindGroupLayout::valid() const {
    return impl_ && impl_->layout;
}
bool BindGroup::valid() const {
    return impl_ && impl_->set;
}
bool PipelineLayout::valid() const {
    return impl_ && impl_->layout;
}
bool RenderPipeline::valid() const {
    return impl_ && impl_->pipeline;
}

// Builds a descriptor set layout from a sorted copy of the entries. Besides the Vulkan handle, it
// stores the entries, the pool sizes each bind group of this layout needs, and the number of
// dynamic-offset buffers. Any validation failure returns an object whose layout handle stays null.
BindGroupLayout Device::create_bind_group_layout(const BindGroupLayoutDescriptor& desc) const {
    DeviceCore& core = *impl_->core;
    BindGroupLayout out;
    out.impl_ = std::make_shared<BindGroupLayoutImpl>();
    auto& l = *out.impl_;
    l.core = impl_->core;
    l.label = desc.label;
    l.entries = desc.entries;
    // Sorting by binding lets the next loop find duplicates by comparing neighbours only, and it
    // keeps the stored entries in binding order. Example: bindings 2, 0, 2 sort to 0, 2, 2, and
    // the check stops at index 2.
    std::sort(l.entries.begin(), l.entries.end(), [](auto& a, auto& b) { return a.binding < b.binding; });
    for (std::size_t i = 1; i < l.entries.size(); ++i)
        if (l.entries[i].binding == l.entries[i - 1].binding) {
            core.validation("create_bind_group_layout «{}»: binding {} repetido", desc.label,
                            l.entries[i].binding);
            return out;
        }
    // Duplicates are checked first, so a layout that is both too large and has a duplicate reports
    // the duplicate.
    if (l.entries.size() > core.limits.max_bindings_per_bind_group) {
        core.validation("create_bind_group_layout «{}»: demasiados bindings", desc.label);
        return out;
    }
    std::vector<VkDescriptorSetLayoutBinding> bindings;
    std::map<VkDescriptorType, std::uint32_t> counts;
    for (const auto& e : l.entries) {
        // A multisampled texture cannot be filtered, so a layout asking for the filterable Float
        // sample type on one is rejected before any Vulkan call.
        if (auto* t = std::get_if<TextureBindingLayout>(&e.type);
            t && t->multisampled && t->sample_type == TextureSampleType::Float) {
            core.validation("create_bind_group_layout «{}»: una textura multisample no es filtrable",
                            desc.label);
            return out;
        }
        const VkDescriptorType type = descriptor_type(e.type);
        // Each binding holds exactly one descriptor and no immutable samplers. Its stage mask
        // comes from the entry's visibility.
        bindings.push_back({e.binding, type, 1, to_vk(e.visibility), nullptr});
        // Counting per descriptor type gives the pool sizes each bind group allocates from.
        // Example: two uniform buffers and one sampler give counts {UNIFORM_BUFFER: 2, SAMPLER:
        // 1}.
        counts[type] += 1;
        // dynamic_count counts bindings whose offset is given when the group is bound, not at
        // creation.
        if (type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC ||
            type == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER_DYNAMIC)
            l.dynamic_count += 1;
    }
    // The map iterates in descriptor-type order, so pool_sizes holds exactly one entry per
    // distinct type.
    for (auto [type, n] : counts)
        l.pool_sizes.push_back({type, n});
    VkDescriptorSetLayoutCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    info.bindingCount = static_cast<std::uint32_t>(bindings.size());
    info.pBindings = bindings.data();
    // On failure the handle is reset to null, so valid() reports false and the destructor skips
    // it. The error is reported under the out-of-memory filter, not as validation.
    if (VkResult r = vkCreateDescriptorSetLayout(core.device, &info, nullptr, &l.layout); r != VK_SUCCESS) {
        l.layout = VK_NULL_HANDLE;
        core.report(ErrorFilter::OutOfMemory,
                    fmt::format("create_bind_group_layout «{}»: {}", desc.label, vk_result_name(r)));
    }
    return out;
}

// Writes one descriptor set for a layout. Every entry is checked and its Vulkan write prepared
// before any pool exists, so an invalid entry returns without any Vulkan call. Each group gets a
// private pool sized from the layout's pool_sizes. The group keeps shared references to its layout
// and to every bound resource, so they outlive the set.
BindGroup Device::create_bind_group(const BindGroupDescriptor& desc) const {
    DeviceCore& core = *impl_->core;
    BindGroup out;
    out.impl_ = std::make_shared<BindGroupImpl>();
    auto& g = *out.impl_;
    g.core = impl_->core;
    g.label = desc.label;
    // The layout reference is stored before validation, so even a failed group keeps its layout
    // alive.
    g.layout = desc.layout.impl_;
    if (!desc.layout.valid()) {
        core.validation("create_bind_group «{}»: layout inválido", desc.label);
        return out;
    }
    const auto& layout = *desc.layout.impl_;
    // Every layout binding must be supplied: the counts must match exactly, and the loop below
    // requires each entry to name a layout binding.
    if (desc.entries.size() != layout.entries.size()) {
        core.validation("create_bind_group «{}»: {} entradas, el layout «{}» pide {}", desc.label,
                        desc.entries.size(), layout.label, layout.entries.size());
        return out;
    }
    // Check every entry against its layout entry before allocating anything.
    std::vector<VkDescriptorBufferInfo> buffer_infos;
    std::vector<VkDescriptorImageInfo> image_infos;
    // The writes point into these vectors through back(). Reserving one slot per entry keeps the
    // vectors from reallocating inside the loop, which would leave earlier pointers dangling. Each
    // entry pushes at most one element into one of them.
    buffer_infos.reserve(desc.entries.size());
    image_infos.reserve(desc.entries.size());
    std::vector<VkWriteDescriptorSet> writes;
    for (const auto& e : desc.entries) {
        // A linear search over the layout's entries. The entry found supplies the descriptor type,
        // so the write matches the set layout.
        auto it = std::find_if(layout.entries.begin(), layout.entries.end(),
                               [&](auto& le) { return le.binding == e.binding; });
        if (it == layout.entries.end()) {
            core.validation("create_bind_group «{}»: el binding {} no está en el layout", desc.label,
                            e.binding);
            return out;
        }
        VkWriteDescriptorSet w{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
        w.dstBinding = e.binding;
        w.descriptorCount = 1;
        w.descriptorType = descriptor_type(it->type);
        // ok stays false when the resource's variant does not match the layout kind or the
        // resource is invalid. That falls through to the shared error below.
        bool ok = false;
        if (auto* bl = std::get_if<BufferBindingLayout>(&it->type)) {
            if (auto* b = std::get_if<BufferBinding>(&e.resource); b && b->buffer.valid()) {
                const BufferUsages need =
                    bl->type == BufferBindingType::Uniform ? BufferUsages::uniform : BufferUsages::storage;
                // A missing size means the rest of the buffer after offset, and min stops an
                // offset past the end from underflowing. Example: a 256-byte buffer at offset 64
                // gives size 192. At offset 300 it gives 0, which the size > 0 test then rejects.
                const std::uint64_t size =
                    b->size.value_or(b->buffer.size() - std::min(b->offset, b->buffer.size()));
                const std::uint64_t max = bl->type == BufferBindingType::Uniform
                                              ? core.limits.max_uniform_buffer_binding_size
                                              : core.limits.max_storage_buffer_binding_size;
                // The buffer must carry the uniform or storage usage the layout kind needs. The
                // range must fit inside the buffer, be non-empty, reach min_binding_size and stay
                // within the device limit for its kind.
                ok = contains(b->buffer.usage(), need) && b->offset + size <= b->buffer.size() && size > 0 &&
                     size >= bl->min_binding_size && size <= max;
                if (ok) {
                    buffer_infos.push_back({b->buffer.impl_->buffer, b->offset, size});
                    w.pBufferInfo = &buffer_infos.back();
                    g.resources.push_back(b->buffer.impl_);
                }
            }
        } else if (auto* sl = std::get_if<SamplerBindingLayout>(&it->type)) {
            if (auto* s = std::get_if<Sampler>(&e.resource); s && s->valid()) {
                // The comparison flag must match both ways: a comparison layout needs a comparison
                // sampler, and any other layout needs a non-comparison one. A NonFiltering layout
                // also rejects samplers that have any Linear filter.
                ok = (sl->type == SamplerBindingType::Comparison) == s->impl_->comparison &&
                     !(sl->type == SamplerBindingType::NonFiltering && s->impl_->filtering);
                if (ok) {
                    // A sampler descriptor uses only the sampler handle. The view and layout
                    // fields are left empty.
                    image_infos.push_back({s->impl_->sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED});
                    w.pImageInfo = &image_infos.back();
                    g.resources.push_back(s->impl_);
                }
            }
        } else if (auto* tl = std::get_if<TextureBindingLayout>(&it->type)) {
            if (auto* v = std::get_if<TextureView>(&e.resource); v && v->valid()) {
                const auto& td = v->impl_->texture->desc;
                // The texture must allow texture binding, and the view dimension must equal the
                // layout's. Multisampling must agree on both sides, and the view's format must
                // offer the sample type the layout asks for.
                ok = contains(td.usage, TextureUsages::texture_binding) &&
                     v->impl_->dimension == tl->view_dimension && (td.sample_count > 1) == tl->multisampled &&
                     sample_type_matches(tl->sample_type, v->format());
                if (ok) {
                    // Sampled images are described in GENERAL layout, which is the layout
                    // create_texture moves every texture to.
                    image_infos.push_back({VK_NULL_HANDLE, v->impl_->view, VK_IMAGE_LAYOUT_GENERAL});
                    w.pImageInfo = &image_infos.back();
                    g.resources.push_back(v->impl_);
                }
            }
        } else if (auto* stl = std::get_if<StorageTextureBindingLayout>(&it->type)) {
            if (auto* v = std::get_if<TextureView>(&e.resource); v && v->valid()) {
                const auto& td = v->impl_->texture->desc;
                // A storage texture needs the storage usage, the exact format the layout names,
                // the same view dimension and exactly one mip level in the view.
                ok = contains(td.usage, TextureUsages::storage_binding) && v->format() == stl->format &&
                     v->impl_->dimension == stl->view_dimension && v->impl_->mip_count == 1;
                if (ok) {
                    image_infos.push_back({VK_NULL_HANDLE, v->impl_->view, VK_IMAGE_LAYOUT_GENERAL});
                    w.pImageInfo = &image_infos.back();
                    g.resources.push_back(v->impl_);
                }
            }
        }
        if (!ok) {
            core.validation(
                "create_bind_group «{}»: el recurso del binding {} no corresponde al layout «{}» "
                "(tipo, usos, tamaño o dimensión)",
                desc.label, e.binding, layout.label);
            return out;
        }
        writes.push_back(w);
    }

    VkDescriptorPoolCreateInfo pool{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    // One set per pool. pool_sizes was counted from this layout's bindings, so the pool holds
    // exactly what the set needs.
    pool.maxSets = 1;
    pool.poolSizeCount = static_cast<std::uint32_t>(layout.pool_sizes.size());
    pool.pPoolSizes = layout.pool_sizes.data();
    // If pool or set creation fails, the handle is nulled so valid() reports false.
    if (VkResult r = vkCreateDescriptorPool(core.device, &pool, nullptr, &g.pool); r != VK_SUCCESS) {
        g.pool = VK_NULL_HANDLE;
        core.report(ErrorFilter::OutOfMemory,
                    fmt::format("create_bind_group «{}»: {}", desc.label, vk_result_name(r)));
        return out;
    }
    VkDescriptorSetAllocateInfo alloc{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    alloc.descriptorPool = g.pool;
    alloc.descriptorSetCount = 1;
    alloc.pSetLayouts = &layout.layout;
    if (VkResult r = vkAllocateDescriptorSets(core.device, &alloc, &g.set); r != VK_SUCCESS) {
        g.set = VK_NULL_HANDLE;
        core.report(ErrorFilter::OutOfMemory,
                    fmt::format("create_bind_group «{}»: {}", desc.label, vk_result_name(r)));
        return out;
    }
    // The set exists only from here on, so the prepared writes get their destination now. All
    // writes are applied in one call, with no copies.
    for (auto& w : writes)
        w.dstSet = g.set;
    vkUpdateDescriptorSets(core.device, static_cast<std::uint32_t>(writes.size()), writes.data(), 0, nullptr);
    return out;
}

// Creates a pipeline layout from bind group layouts in order, so list position k becomes
// descriptor set k. Shared references to the group layouts are kept in groups so they outlive the
// pipeline layout. More groups than max_bind_groups, or any invalid group layout, leaves the
// handle null.
PipelineLayout Device::create_pipeline_layout(const PipelineLayoutDescriptor& desc) const {
    DeviceCore& core = *impl_->core;
    PipelineLayout out;
    out.impl_ = std::make_shared<PipelineLayoutImpl>();
    auto& l = *out.impl_;
    l.core = impl_->core;
    if (desc.bind_group_layouts.size() > core.limits.max_bind_groups) {
        core.validation("create_pipeline_layout «{}»: {} grupos superan el límite {}", desc.label,
                        desc.bind_group_layouts.size(), core.limits.max_bind_groups);
        return out;
    }
    std::vector<VkDescriptorSetLayout> sets;
    for (const auto& g : desc.bind_group_layouts) {
        if (!g.valid()) {
            core.validation("create_pipeline_layout «{}»: layout de grupo inválido", desc.label);
            return out;
        }
        sets.push_back(g.impl_->layout);
        l.groups.push_back(g.impl_);
    }
    VkPipelineLayoutCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    info.setLayoutCount = static_cast<std::uint32_t>(sets.size());
    info.pSetLayouts = sets.data();
    if (VkResult r = vkCreatePipelineLayout(core.device, &info, nullptr, &l.layout); r != VK_SUCCESS) {
        l.layout = VK_NULL_HANDLE;
        core.report(ErrorFilter::OutOfMemory,
                    fmt::format("create_pipeline_layout «{}»: {}", desc.label, vk_result_name(r)));
    }
    return out;
}

// Builds a graphics pipeline for dynamic rendering: no render pass is given, and the attachment
// formats travel in a VkPipelineRenderingCreateInfo chained through pNext. Viewport, scissor and
// blend constants are dynamic state set at draw time. The returned object records its layout,
// sample count, vertex buffer count, color formats and depth format. Every failure, including a
// failed Vulkan call, goes through fail and leaves the pipeline handle null.
RenderPipeline Device::create_render_pipeline(const RenderPipelineDescriptor& desc) const {
    DeviceCore& core = *impl_->core;
    RenderPipeline out;
    out.impl_ = std::make_shared<RenderPipelineImpl>();
    auto& p = *out.impl_;
    p.core = impl_->core;
    p.label = desc.label;
    p.layout = desc.layout.impl_;
    p.sample_count = desc.multisample.count;
    p.vertex_buffer_count = static_cast<std::uint32_t>(desc.vertex.buffers.size());
    // fail reports a validation error and returns a copy of out that shares the same impl. The
    // caller therefore gets the partly filled, invalid pipeline.
    auto fail = [&](std::string why) {
        core.validation("create_render_pipeline «{}»: {}", desc.label, why);
        return out;
    };
    if (!desc.layout.valid()) return fail("layout inválido");
    if (!desc.vertex.module.valid()) return fail("módulo de vértices inválido");
    if (desc.fragment && !desc.fragment->module.valid()) return fail("módulo de fragmentos inválido");
    // Only 1 and 4 samples are accepted, the same counts create_texture allows.
    if (desc.multisample.count != 1 && desc.multisample.count != 4)
        return fail("sample count distinto de 1 y 4");
    if (desc.vertex.buffers.size() > core.limits.max_vertex_buffers) return fail("demasiados vertex buffers");
    if (desc.fragment && desc.fragment->targets.size() > core.limits.max_color_attachments)
        return fail("demasiados targets de color");
    // A pipeline with neither a fragment stage nor a depth attachment would write nothing, so it
    // is rejected.
    if (!desc.fragment && !desc.depth_stencil) return fail("sin fragment ni depth: no escribe nada");
    if (desc.depth_stencil && !is_depth(desc.depth_stencil->format))
        return fail("el formato de depth no es de profundidad");

    std::vector<VkPipelineShaderStageCreateInfo> stages;
    VkPipelineShaderStageCreateInfo vs{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
    vs.stage = VK_SHADER_STAGE_VERTEX_BIT;
    vs.module = desc.vertex.module.impl_->module;
    // pName points into the descriptor's string, which stays alive through
    // vkCreateGraphicsPipelines because both are used within this call.
    vs.pName = desc.vertex.entry_point.c_str();
    stages.push_back(vs);
    if (desc.fragment) {
        VkPipelineShaderStageCreateInfo fs{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
        fs.stage = VK_SHADER_STAGE_FRAGMENT_BIT;
        fs.module = desc.fragment->module.impl_->module;
        fs.pName = desc.fragment->entry_point.c_str();
        stages.push_back(fs);
    }

    std::vector<VkVertexInputBindingDescription> bindings;
    std::vector<VkVertexInputAttributeDescription> attributes;
    // Vertex buffer slot i becomes Vulkan binding i, and attributes refer to their buffer by that
    // same index.
    for (std::uint32_t i = 0; i < desc.vertex.buffers.size(); ++i) {
        const auto& b = desc.vertex.buffers[i];
        // The stride must be a multiple of 4 and within the device limit. Example: a stride of 14
        // fails because 14 % 4 is 2.
        if (b.array_stride > core.limits.max_vertex_buffer_array_stride || b.array_stride % 4 != 0)
            return fail(fmt::format("stride {} del vertex buffer {} inválido", b.array_stride, i));
        bindings.push_back({i, static_cast<std::uint32_t>(b.array_stride),
                            b.step_mode == VertexStepMode::Instance ? VK_VERTEX_INPUT_RATE_INSTANCE
                                                                    : VK_VERTEX_INPUT_RATE_VERTEX});
        for (const auto& a : b.attributes) {
            // A zero stride skips this check. Otherwise each attribute must end inside the stride.
            // Example: an 8-byte format at offset 8 in a 12-byte stride ends at 16 and fails.
            if (b.array_stride && a.offset + vertex_format_size(a.format) > b.array_stride)
                return fail(fmt::format("el atributo {} se sale del stride", a.shader_location));
            attributes.push_back(
                {a.shader_location, i, to_vk(a.format), static_cast<std::uint32_t>(a.offset)});
        }
    }
    // The attribute limit counts attributes across all buffers, so it can only be checked after
    // the loop.
    if (attributes.size() > core.limits.max_vertex_attributes) return fail("demasiados atributos de vértice");
    VkPipelineVertexInputStateCreateInfo vertex_input{
        VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    vertex_input.vertexBindingDescriptionCount = static_cast<std::uint32_t>(bindings.size());
    vertex_input.pVertexBindingDescriptions = bindings.data();
    vertex_input.vertexAttributeDescriptionCount = static_cast<std::uint32_t>(attributes.size());
    vertex_input.pVertexAttributeDescriptions = attributes.data();

    VkPipelineInputAssemblyStateCreateInfo assembly{
        VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    constexpr VkPrimitiveTopology topologies[] = {
        VK_PRIMITIVE_TOPOLOGY_POINT_LIST, VK_PRIMITIVE_TOPOLOGY_LINE_LIST, VK_PRIMITIVE_TOPOLOGY_LINE_STRIP,
        VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP};
    // The enum value indexes this array, so the array must list topologies in the same order as
    // the PrimitiveTopology enum.
    assembly.topology = topologies[static_cast<int>(desc.primitive.topology)];
    // Primitive restart is enabled whenever a strip index format is set.
    assembly.primitiveRestartEnable = desc.primitive.strip_index_format ? VK_TRUE : VK_FALSE;

    VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    // Only the counts are given here. The rectangles themselves are dynamic state supplied when
    // drawing.
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;

    VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    raster.polygonMode = desc.primitive.polygon_mode == PolygonMode::Line    ? VK_POLYGON_MODE_LINE
                         : desc.primitive.polygon_mode == PolygonMode::Point ? VK_POLYGON_MODE_POINT
                                                                             : VK_POLYGON_MODE_FILL;
    raster.cullMode = desc.primitive.cull_mode == CullMode::Front  ? VK_CULL_MODE_FRONT_BIT
                      : desc.primitive.cull_mode == CullMode::Back ? VK_CULL_MODE_BACK_BIT
                                                                   : VK_CULL_MODE_NONE;
    // With the flipped viewport, counter-clockwise in clip space (y up) is
    // counter-clockwise on screen, which is what Vulkan's flag means.
    raster.frontFace = desc.primitive.front_face == FrontFace::Ccw ? VK_FRONT_FACE_COUNTER_CLOCKWISE
                                                                   : VK_FRONT_FACE_CLOCKWISE;
    // Vulkan requires lineWidth to be set, and 1.0 is the only width used.
    raster.lineWidth = 1.0f;
    // Depth bias is enabled only when the constant or the slope term is non-zero. Otherwise the
    // zero-initialized raster state leaves it off.
    if (desc.depth_stencil &&
        (desc.depth_stencil->depth_bias || desc.depth_stencil->depth_bias_slope_scale)) {
        raster.depthBiasEnable = VK_TRUE;
        raster.depthBiasConstantFactor = static_cast<float>(desc.depth_stencil->depth_bias);
        raster.depthBiasSlopeFactor = desc.depth_stencil->depth_bias_slope_scale;
    }

    VkPipelineMultisampleStateCreateInfo multisample{
        VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    // Vulkan's sample count bits equal the counts themselves for 1 and 4, so the cast yields the
    // right flag.
    multisample.rasterizationSamples = static_cast<VkSampleCountFlagBits>(desc.multisample.count);
    // The mask is truncated to 32 bits, enough for up to 32 samples. pSampleMask points at this
    // local, so it must stay in scope until the pipeline is created.
    const VkSampleMask mask = static_cast<VkSampleMask>(desc.multisample.mask);
    multisample.pSampleMask = &mask;
    multisample.alphaToCoverageEnable = desc.multisample.alpha_to_coverage_enabled ? VK_TRUE : VK_FALSE;

    VkPipelineDepthStencilStateCreateInfo depth{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    // Without depth_stencil, the zero-initialized state leaves depth test and depth write off.
    // Stencil state is never enabled.
    if (desc.depth_stencil) {
        depth.depthTestEnable = VK_TRUE;
        depth.depthWriteEnable = desc.depth_stencil->depth_write_enabled ? VK_TRUE : VK_FALSE;
        depth.depthCompareOp = to_vk(desc.depth_stencil->depth_compare);
        p.depth_format = desc.depth_stencil->format;
    }

    std::vector<VkPipelineColorBlendAttachmentState> blends;
    std::vector<VkFormat> color_formats;
    if (desc.fragment) {
        for (const auto& t : desc.fragment->targets) {
            // Each color target is checked before its state is built: depth formats are rejected,
            // and so is blending on an integer format.
            if (is_depth(t.format)) return fail("un target de color con formato de profundidad");
            if (t.blend && is_integer(t.format)) return fail("blending sobre un formato entero");
            VkPipelineColorBlendAttachmentState b{};
            if (t.blend) {
                b.blendEnable = VK_TRUE;
                b.srcColorBlendFactor = to_vk(t.blend->color.src_factor);
                b.dstColorBlendFactor = to_vk(t.blend->color.dst_factor);
                b.colorBlendOp = to_vk(t.blend->color.operation);
                b.srcAlphaBlendFactor = to_vk(t.blend->alpha.src_factor);
                b.dstAlphaBlendFactor = to_vk(t.blend->alpha.dst_factor);
                b.alphaBlendOp = to_vk(t.blend->alpha.operation);
            }
            // The write mask bits are passed to Vulkan unchanged, as color component flags.
            b.colorWriteMask = static_cast<VkColorComponentFlags>(t.write_mask);
            blends.push_back(b);
            color_formats.push_back(to_vk(t.format));
            // Target formats are recorded on the pipeline in target order, as well as passed to
            // Vulkan.
            p.color_formats.push_back(t.format);
        }
    }
    VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    blend.attachmentCount = static_cast<std::uint32_t>(blends.size());
    blend.pAttachments = blends.data();

    // These three states are set when drawing, so one pipeline serves any target size.
    const VkDynamicState dynamic_states[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
                                             VK_DYNAMIC_STATE_BLEND_CONSTANTS};
    VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    dynamic.dynamicStateCount = 3;
    dynamic.pDynamicStates = dynamic_states;

    VkPipelineRenderingCreateInfo rendering{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
    rendering.colorAttachmentCount = static_cast<std::uint32_t>(color_formats.size());
    rendering.pColorAttachmentFormats = color_formats.data();
    // VK_FORMAT_UNDEFINED tells Vulkan there is no depth attachment.
    rendering.depthAttachmentFormat =
        desc.depth_stencil ? to_vk(desc.depth_stencil->format) : VK_FORMAT_UNDEFINED;

    VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    info.pNext = &rendering;
    info.stageCount = static_cast<std::uint32_t>(stages.size());
    info.pStages = stages.data();
    info.pVertexInputState = &vertex_input;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    // The layout was checked valid at the start, so its handle is non-null here.
    info.layout = desc.layout.impl_->layout;
    if (VkResult r = vkCreateGraphicsPipelines(core.device, VK_NULL_HANDLE, 1, &info, nullptr, &p.pipeline);
        r != VK_SUCCESS) {
        p.pipeline = VK_NULL_HANDLE;
        return fail("vkCreateGraphicsPipelines: " + vk_result_name(r));
    }
    // The Vulkan pipeline gets the descriptor's label as its debug name.
    core.name(VK_OBJECT_TYPE_PIPELINE, reinterpret_cast<std::uint64_t>(p.pipeline), desc.label);
    return out;
}

}  // namespace vossmer::gpu
