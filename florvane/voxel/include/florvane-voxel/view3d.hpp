#pragma once
// The application's 3D scene: the voxel grid of the world, the column cache
// that keeps it up to date, the agent boxes, and the voxel renderer made on the
// first frame that shows it. The one mutable object shared by the
// application's update (which re-voxelises the world into it) and the 3D
// pane's GPU painter (which draws it), both on the UI thread, through one
// mutex that carries a broken mark.

#include <florvane-core/world.hpp>
#include <florvane-iso/iso.hpp>
#include <florvane-render-plan/config.hpp>
#include <florvane-voxel/voxelize.hpp>
#include <vossmer-3d/camera.hpp>
#include <vossmer-3d/creature.hpp>
#include <vossmer-3d/viewport.hpp>
#include <vossmer-3d/voxel_grid.hpp>
#include <vossmer-3d/voxel_renderer.hpp>
#include <vossmer-3d/voxel_scene.hpp>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace florvane {

// The renderer's look in the 3D view: fog 0.004, no god rays, a dusk-blue sky
// and the sun towards the normalised (0.45, 0.82, 0.35); the rest the
// renderer's defaults.
vossmer::v3d::VoxelLook view3d_look();

// The last picture of the view, kept in a texture of the target's size, with
// what it was drawn from. A frame that would draw the same picture copies the
// pane's pixels from it instead: on the software adapter a ray-marched pane
// costs the UI thread a frame's worth of waiting, and most frames (the status
// bar's tick, a paused world) change nothing in it. The picture is drawn by the
// very pass the target would get (same viewport, scissor and size), so every
// pixel that pass writes is the target's to the byte; a texture of the pane's
// size with the viewport shifted onto it need not rasterise the pane's edges
// alike. It costs one texture of the target's size, as the renderer's depth
// buffer does.
struct KeptPicture {
    vossmer::gpu::Texture texture;
    vossmer::gpu::TextureView view;
    vossmer::v3d::Viewport pane;
    vossmer::v3d::Camera3d camera;
    std::uint64_t content = 0;  // the view's `content` it shows
    // The renderer's scene inputs it was drawn with.
    vossmer::v3d::VoxelLook look;
    std::vector<vossmer::v3d::PointLight> lights;
    std::vector<vossmer::v3d::SdfSer> sers;
};

struct View3d {
    vossmer::v3d::VoxelGrid grid;
    ColumnCache cache;
    std::vector<vossmer::v3d::Entity> entities;  // the agent boxes of the last voxelisation
    std::optional<vossmer::v3d::VoxelRenderer> renderer;
    bool dirty = false;  // a voxelisation rewrote a column since the renderer last synced
    // The device that refused to make a renderer; it is not asked again.
    vossmer::gpu::Device refused_device;
    // Counts the changes of what the renderer draws: the columns and the boxes.
    std::uint64_t content = 0;
    std::optional<KeptPicture> picture;

    // A grid of width × max(height, 2) × depth (note the order of the
    // arguments), a cache of width × depth, no boxes, no renderer, not dirty.
    static View3d create(std::uint32_t width, std::uint32_t depth, std::uint32_t height);

    // Applies the world to the cache and grid, replaces the boxes, and sets
    // `dirty` when a column changed (it never clears it); `content` moves on
    // when a column or a box changed.
    void revoxelize(const World& world, const ZWeights& weights, const VoxelParams& params);

    // Draws into `pane` (target pixels) of the target. The first frame on a
    // device (also after the device was rebuilt) makes the renderer from the
    // whole grid with the view's look, drops the grid's dirty box and clears
    // `dirty`; later frames sync when `dirty`. The boxes are copied every frame.
    // A device that refuses the renderer gets its reason once on standard error
    // and draws nothing. Where the target can be copied into (RGBA 8-bit, copy
    // destination, of the given size) and the pixels the pass writes are known
    // beforehand (a pane on whole pixels, and the renderer's sky on so that a
    // missed ray paints too), the picture is drawn into the kept texture only
    // when the pane, the camera, `content` or the renderer's look, lights or
    // creatures changed, and the pane's pixels inside the target are copied
    // from it every frame; otherwise the pass goes straight into the target.
    void render(const vossmer::gpu::Device& device, const vossmer::gpu::Queue& queue,
                vossmer::gpu::CommandEncoder& encoder, const vossmer::gpu::TextureView& target,
                std::uint32_t target_width, std::uint32_t target_height, vossmer::v3d::Viewport pane,
                const vossmer::v3d::Camera3d& camera);
};

// The mutex that owns the shared View3d. A locked section left by an exception
// sets the broken mark (the exception goes on); both users check the mark and
// do nothing once it is set.
class View3dMutex {
  public:
    explicit View3dMutex(View3d view) : view_(std::move(view)) {}

    class Lock {
      public:
        explicit Lock(View3dMutex& owner)
            : owner_(owner), lock_(owner.mutex_), exceptions_(std::uncaught_exceptions()) {}
        ~Lock() {
            if (std::uncaught_exceptions() > exceptions_) owner_.broken_ = true;
        }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

        View3d& operator*() const { return owner_.view_; }
        View3d* operator->() const { return &owner_.view_; }

      private:
        View3dMutex& owner_;
        std::unique_lock<std::mutex> lock_;
        int exceptions_;
    };

    [[nodiscard]] Lock lock() { return Lock(*this); }
    bool is_broken() const { return broken_; }

  private:
    std::mutex mutex_;
    View3d view_;
    std::atomic<bool> broken_{false};
};

// The application's voxelisation of its live world: the palette copied, columns
// at most 48 high on a base of 2 at 0.35 voxels per unit, only `materia`
// raising the terrain. Returns at once when the view is broken.
void revoxelize_world(View3dMutex& view, const World& live, const Palette& palette);

// What the 3D pane's GPU painter runs: lock, skip when broken, draw the view
// into the pane's rectangle (target pixels).
void paint_view3d(View3dMutex& view, const vossmer::gpu::Device& device, const vossmer::gpu::Queue& queue,
                  vossmer::gpu::CommandEncoder& encoder, const vossmer::gpu::TextureView& target,
                  std::uint32_t target_width, std::uint32_t target_height, vossmer::v3d::Viewport pane,
                  const vossmer::v3d::Camera3d& camera);

}  // namespace florvane
