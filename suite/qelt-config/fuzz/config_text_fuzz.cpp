// Fuzz target of the configuration text decoder and the layer parser: any bytes
// must give a record (or a value) or an error, never a crash, and what was read
// must survive encoding and reading back unchanged. Where the text decoder and
// the value path both accept the input they must agree.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <qelt-config/config.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    auto record = qelt::QeltConfig::from_json_text(text);
    if (record) {
        const std::string written = record->to_json_value().to_pretty_text();
        auto again = qelt::QeltConfig::from_json_text(written);
        if (!again || !(*again == *record)) std::abort();
        auto from_value = qelt::QeltConfig::from_json_value(record->to_json_value());
        if (!from_value || !(*from_value == *record)) std::abort();
    } else {
        (void)qelt::to_string(record.error());
    }

    auto value = qelt::JsonValue::parse(text);
    if (!value) {
        (void)qelt::to_string(value.error());
        return 0;
    }
    auto reparsed = qelt::JsonValue::parse(value->to_pretty_text());
    if (!reparsed || !(*reparsed == *value)) std::abort();
    auto decoded = qelt::QeltConfig::from_json_value(std::move(*value));
    if (record && (!decoded || !(*decoded == *record))) std::abort();
    return 0;
}
