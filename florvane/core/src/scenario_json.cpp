/*
 * Maps the scenario types to and from JSON. Simple enums and Trigger are handled by hand as
 * externally tagged variants. A unit variant is a bare string such as "Nearest", and a variant
 * with a value is a one-member object such as {"EdadSobre": 10}; the reader also accepts
 * {"Nearest": null}. Records use constant member tables that json::write_record and
 * json::read_record walk, so one table drives both directions. Variant tables list names in enum
 * order, because reading casts the matched index to the enum and writing indexes the table by the
 * enum value.
 */
#include <florvane-core/scenario_json.hpp>

namespace florvane {

namespace json = suite::json;

namespace {

// ---- Enumerations -----------------------------------------------------------

struct VariantName {
    std::string_view name;
    // Marks a variant that needs a value, so it cannot be given as a bare string.
    bool carries_value = false;
};

// Where the tag of an enumeration was found.
enum class TagForm : bool { string, object };

// Holds the matched variant's index in its table and the form it was found in. For the object
// form, the caller must still read the value and the closing brace.
struct Tag {
    std::size_t index = 0;
    TagForm form = TagForm::string;
};

// Reads the variant name of an enumeration, as a bare string or as the only key
// of an object (leaving the reader at that member's value). A name given as a
// bare string must not carry a value.
[[nodiscard]] JsonResult<Tag> read_tag(JsonReader& reader, std::span<const VariantName> variants,
                                       std::string_view expected_names) {
    auto type = reader.peek();
    if (!type) return std::unexpected(type.error());
    // Taken after peek has skipped whitespace, so errors in the bare-string form point at the
    // opening quote.
    const std::size_t at = reader.offset();
    // A linear search over the table. An unknown name yields unknown_variant, listing
    // expected_names and positioned at where.
    auto find = [&](std::string_view name, std::size_t where) -> JsonResult<std::size_t> {
        for (std::size_t i = 0; i < variants.size(); ++i)
            if (variants[i].name == name) return i;
        return std::unexpected(reader.error_at(
            where, json::ErrorKind::unknown_variant,
            "unknown variant `" + std::string(name) + "`, expected " + std::string(expected_names)));
    };
    if (*type == json::Type::string) {
        auto name = reader.read_string();
        if (!name) return std::unexpected(name.error());
        auto index = find(*name, at);
        if (!index) return std::unexpected(index.error());
        if (variants[*index].carries_value)
            return std::unexpected(reader.error_at(at, json::ErrorKind::invalid_type,
                                                   "invalid type: unit variant, expected newtype variant"));
        return Tag{*index, TagForm::string};
    }
    // Anything other than a string or an object, such as a number, is rejected with a plain
    // expected value error rather than invalid_type.
    if (*type != json::Type::object)
        return std::unexpected(reader.error_at(at, json::ErrorKind::expected_value, "expected value"));
    if (auto open = reader.begin_object(); !open) return std::unexpected(open.error());
    auto key = reader.next_key();
    if (!key) return std::unexpected(key.error());
    // An empty object names no variant, so {} fails at its closing brace.
    if (!*key)
        return std::unexpected(
            reader.error_at(reader.token_offset(), json::ErrorKind::expected_value, "expected value"));
    // The error position is the key's opening quote, which next_key recorded.
    auto index = find(**key, reader.token_offset());
    if (!index) return std::unexpected(index.error());
    return Tag{*index, TagForm::object};
}

// The null value of a variant without one, inside the object form.
[[nodiscard]] JsonResult<void> read_unit_value(JsonReader& reader) {
    auto type = reader.peek();
    if (!type) return std::unexpected(type.error());
    // Anything but null, as in {"Fixed": 1}, is reported as invalid_type and describes the value
    // found.
    if (*type != json::Type::null) return std::unexpected(json::invalid_type(reader, "unit"));
    return reader.read_null();
}

// The "}" that must close the object form after its one member.
[[nodiscard]] JsonResult<void> close_tag_object(JsonReader& reader) {
    // Exactly one member is allowed. In {"Fixed": null, "x": 1}, the comma makes close_object
    // return false, and this fails at the comma.
    auto closed = reader.close_object();
    if (!closed) return std::unexpected(closed.error());
    if (!*closed)
        return std::unexpected(
            reader.error_at(reader.offset(), json::ErrorKind::expected_value, "expected value"));
    return {};
}

// An enumeration whose variants carry no value.
template <class E, std::size_t N>
[[nodiscard]] JsonResult<void> read_unit_enum(JsonReader& reader, const std::array<VariantName, N>& variants,
                                              std::string_view expected_names, E& out) {
    auto tag = read_tag(reader, variants, expected_names);
    if (!tag) return std::unexpected(tag.error());
    if (tag->form == TagForm::object) {
        if (auto unit = read_unit_value(reader); !unit) return std::unexpected(unit.error());
        if (auto close = close_tag_object(reader); !close) return std::unexpected(close.error());
    }
    // out is set only after the whole tag form has been read, so a failed read leaves it
    // untouched.
    out = static_cast<E>(tag->index);
    return {};
}

constexpr std::array<VariantName, 2> kTradeTargets{{{"Nearest"}, {"Poorest"}}};
constexpr std::array<VariantName, 2> kActionPolicies{{{"Fixed"}, {"PsiArgmax"}}};
// EnergiaBajo and EdadSobre carry a value and must use the object form. Always may be a bare
// string or {"Always": null}.
constexpr std::array<VariantName, 3> kTriggers{{{"Always"}, {"EnergiaBajo", true}, {"EdadSobre", true}}};

// ---- Record tables ----------------------------------------------------------

constexpr std::array kSimParamsMembers{
    json::required_member<&SimParams::move_speed>("move_speed"),
    json::required_member<&SimParams::move_cost>("move_cost"),
    json::required_member<&SimParams::extract_rate>("extract_rate"),
    json::required_member<&SimParams::degr_per_extract>("degr_per_extract"),
    json::required_member<&SimParams::sync_rate>("sync_rate"),
    json::required_member<&SimParams::trade_amount>("trade_amount"),
    json::required_member<&SimParams::replicate_threshold>("replicate_threshold"),
    json::required_member<&SimParams::child_energy_frac>("child_energy_frac"),
    json::required_member<&SimParams::fight_damage>("fight_damage"),
    json::required_member<&SimParams::absorb_frac>("absorb_frac"),
    json::required_member<&SimParams::desperation_threshold>("desperation_threshold"),
    json::optional_member<&SimParams::abundance_threshold>("abundance_threshold"),
    json::optional_member<&SimParams::trade_target, TradeTarget::Poorest>("trade_target"),
    json::required_member<&SimParams::max_edad>("max_edad"),
    json::optional_member<&SimParams::metabolic_cost>("metabolic_cost"),
    json::required_member<&SimParams::diffusion_rate>("diffusion_rate"),
    json::required_member<&SimParams::entropy_rate>("entropy_rate"),
    json::required_member<&SimParams::relieve>("relieve"),
    json::required_member<&SimParams::climb_cost>("climb_cost"),
    json::optional_member<&SimParams::season_period>("season_period"),
    json::optional_member<&SimParams::season_amplitude>("season_amplitude"),
    json::optional_member<&SimParams::regrowth_rate>("regrowth_rate"),
    json::optional_member<&SimParams::carrying_capacity>("carrying_capacity"),
    json::optional_member<&SimParams::psi_effect_modulation>("psi_effect_modulation"),
    json::optional_member<&SimParams::action_policy, ActionPolicy::Fixed>("action_policy"),
    json::optional_member<&SimParams::action_weights, kJsonDefaultActionWeights>("action_weights"),
    json::optional_member<&SimParams::policy_reeval_period>("policy_reeval_period"),
    json::optional_member<&SimParams::social_radius>("social_radius"),
    json::optional_member<&SimParams::contagion_rate>("contagion_rate"),
    json::optional_member<&SimParams::homophily_threshold>("homophily_threshold"),
    json::optional_member<&SimParams::big_five>("big_five"),
    json::optional_member<&SimParams::action_weights_ext, kJsonDefaultActionWeightsExt>("action_weights_ext"),
    json::optional_member<&SimParams::max_population>("max_population"),
    json::optional_member<&SimParams::density_block>("density_block"),
    json::optional_member<&SimParams::density_cap>("density_cap"),
    json::optional_member<&SimParams::field_saturation>("field_saturation"),
    json::optional_member<&SimParams::max_energy>("max_energy"),
};
// Guards the table size, so adding or removing a SimParams entry also requires changing this
// count.
static_assert(kSimParamsMembers.size() == 37);
constexpr json::RecordForm<SimParams> kSimParamsForm{"struct SimParams", kSimParamsMembers};

constexpr std::array kLayerModsMembers{
    json::required_member<&LayerMods::materia>("materia"),
    json::required_member<&LayerMods::psique>("psique"),
    json::required_member<&LayerMods::poder>("poder"),
    json::required_member<&LayerMods::oro>("oro"),
};
constexpr json::RecordForm<LayerMods> kLayerModsForm{"struct LayerMods", kLayerModsMembers};

constexpr std::array kBehaviorHackMembers{
    json::required_member<&BehaviorHack::trigger>("trigger"),
    json::required_member<&BehaviorHack::forced_action>("forced_action"),
    json::required_member<&BehaviorHack::duration>("duration"),
};
constexpr json::RecordForm<BehaviorHack> kBehaviorHackForm{"struct BehaviorHack", kBehaviorHackMembers};

constexpr std::array kPersuasionMembers{
    json::required_member<&Persuasion::target_psi>("target_psi"),
    json::required_member<&Persuasion::rate>("rate"),
};
constexpr json::RecordForm<Persuasion> kPersuasionForm{"struct Persuasion", kPersuasionMembers};

constexpr std::array kConceptoMembers{
    json::required_member<&Concepto::id>("id"),
    json::optional_member<&Concepto::sprite_id>("sprite_id"),
    json::required_member<&Concepto::pos_x>("pos_x"),
    json::required_member<&Concepto::pos_y>("pos_y"),
    json::required_member<&Concepto::radius>("radius"),
    json::required_member<&Concepto::mods>("mods"),
    json::optional_member<&Concepto::hack>("hack"),
    json::optional_member<&Concepto::persuasion>("persuasion"),
};
constexpr json::RecordForm<Concepto> kConceptoForm{"struct Concepto", kConceptoMembers};

constexpr std::array kConceptosMembers{
    json::required_member<&Conceptos::items>("items"),
};
constexpr json::RecordForm<Conceptos> kConceptosForm{"struct Conceptos", kConceptosMembers};

}  // namespace

void write_json(JsonWriter& writer, TradeTarget value) {
    // The modulo keeps the index inside the table for any enum value.
    writer.string(kTradeTargets[static_cast<std::size_t>(value) % kTradeTargets.size()].name);
}

void write_json(JsonWriter& writer, ActionPolicy value) {
    writer.string(kActionPolicies[static_cast<std::size_t>(value) % kActionPolicies.size()].name);
}

// Writes the same tagged shapes that read_json accepts: Always as a bare string, and every other
// alternative as a one-member object. Any alternative that is not Always or EnergiaBajo is written
// as EdadSobre.
void write_json(JsonWriter& writer, const Trigger& value) {
    if (std::holds_alternative<trigger::Always>(value)) {
        writer.string("Always");
        return;
    }
    writer.begin_object();
    if (const auto* energia = std::get_if<trigger::EnergiaBajo>(&value)) {
        writer.key("EnergiaBajo");
        writer.number(energia->value);
    } else {
        writer.key("EdadSobre");
        writer.unsigned_integer(std::get<trigger::EdadSobre>(value).value);
    }
    writer.end_object();
}

JsonResult<void> read_json(JsonReader& reader, TradeTarget& out) {
    return read_unit_enum(reader, kTradeTargets, "`Nearest` or `Poorest`", out);
}

JsonResult<void> read_json(JsonReader& reader, ActionPolicy& out) {
    return read_unit_enum(reader, kActionPolicies, "`Fixed` or `PsiArgmax`", out);
}

JsonResult<void> read_json(JsonReader& reader, Trigger& out) {
    // A bare string can only be Always here, because read_tag rejects the other two names without
    // a value. In that case value stays default-constructed.
    auto tag = read_tag(reader, kTriggers, "one of `Always`, `EnergiaBajo`, `EdadSobre`");
    if (!tag) return std::unexpected(tag.error());
    // Built in a local variable, so out is unchanged if any later step fails.
    Trigger value;
    if (tag->form == TagForm::object) {
        // The case numbers follow kTriggers order: 0 is Always, 1 is EnergiaBajo, and anything
        // else is EdadSobre.
        switch (tag->index) {
            case 0:
                if (auto unit = read_unit_value(reader); !unit) return std::unexpected(unit.error());
                break;
            case 1: {
                trigger::EnergiaBajo energia;
                if (auto read = read_json(reader, energia.value); !read) return std::unexpected(read.error());
                value = energia;
                break;
            }
            default: {
                trigger::EdadSobre edad;
                if (auto read = read_json(reader, edad.value); !read) return std::unexpected(read.error());
                value = edad;
                break;
            }
        }
        if (auto close = close_tag_object(reader); !close) return std::unexpected(close.error());
    }
    out = value;
    return {};
}

// Each writer below goes through its RecordForm table, so key names come only from the tables
// above.
void write_json(JsonWriter& writer, const SimParams& params) {
    json::write_record(writer, kSimParamsForm, params);
}
void write_json(JsonWriter& writer, const LayerMods& mods) {
    json::write_record(writer, kLayerModsForm, mods);
}
void write_json(JsonWriter& writer, const BehaviorHack& hack) {
    json::write_record(writer, kBehaviorHackForm, hack);
}
void write_json(JsonWriter& writer, const Persuasion& persuasion) {
    json::write_record(writer, kPersuasionForm, persuasion);
}
void write_json(JsonWriter& writer, const Concepto& concepto) {
    json::write_record(writer, kConceptoForm, concepto);
}
void write_json(JsonWriter& writer, const Conceptos& conceptos) {
    json::write_record(writer, kConceptosForm, conceptos);
}

// read_record is given the same table as write_record, so reading and writing use identical keys.
JsonResult<void> read_json(JsonReader& reader, SimParams& out) {
    return json::read_record(reader, kSimParamsForm, out);
}
JsonResult<void> read_json(JsonReader& reader, LayerMods& out) {
    return json::read_record(reader, kLayerModsForm, out);
}
JsonResult<void> read_json(JsonReader& reader, BehaviorHack& out) {
    return json::read_record(reader, kBehaviorHackForm, out);
}
JsonResult<void> read_json(JsonReader& reader, Persuasion& out) {
    return json::read_record(reader, kPersuasionForm, out);
}
JsonResult<void> read_json(JsonReader& reader, Concepto& out) {
    return json::read_record(reader, kConceptoForm, out);
}
JsonResult<void> read_json(JsonReader& reader, Conceptos& out) {
    return json::read_record(reader, kConceptosForm, out);
}

}  // namespace florvane
