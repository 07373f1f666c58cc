// Costs of the configuration codec and of one load of the layer stack.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "qelt-config/config.hpp"

namespace {

// A full record: every section present, a few providers and agent lists.
qelt::QeltConfig sample() {
    qelt::QeltConfig c;
    c.ai.llm = {"ollama", "m", "k", "http://localhost", "a"};
    for (int i = 0; i < 8; ++i)
        c.ai.ias.push_back({"IA " + std::to_string(i), {"b", "m", "k", "e", "a"}});
    c.ai.por_rol = {{"chat", "IA 1"}, {"code", "IA 2"}};
    c.agente.autoridades = {"key1", "key2"};
    c.agente.escritorios = {1, 2, 3};
    return c;
}

void BM_DecodeText(benchmark::State& state) {
    // The text is built once outside the loop, so only decoding is timed.
    const std::string text = sample().to_json_value().to_pretty_text();
    for (auto _ : state)
        benchmark::DoNotOptimize(qelt::QeltConfig::from_json_text(text));
    // Bytes processed per iteration let the library report throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeText);

void BM_ParseValue(benchmark::State& state) {
    const std::string text = sample().to_json_value().to_pretty_text();
    // This measures parsing into a JsonValue alone, without building the record.
    for (auto _ : state)
        benchmark::DoNotOptimize(qelt::JsonValue::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseValue);

void BM_DecodeValue(benchmark::State& state) {
    const qelt::JsonValue value = sample().to_json_value();
    // from_json_value takes its argument by value, so each iteration also pays for copying
    // `value`.
    for (auto _ : state)
        benchmark::DoNotOptimize(qelt::QeltConfig::from_json_value(value));
}
BENCHMARK(BM_DecodeValue);

void BM_EncodePrettyText(benchmark::State& state) {
    const qelt::QeltConfig c = sample();
    for (auto _ : state)
        benchmark::DoNotOptimize(c.to_json_value().to_pretty_text());
}
BENCHMARK(BM_EncodePrettyText);

void BM_SkipDeepUnknownValue(benchmark::State& state) {
    const auto depth = static_cast<std::size_t>(state.range(0));
    // One unknown key holding nested arrays, measured at 1000 and at 1000000 levels. Each
    // iteration times whatever from_json_text returns, record or error.
    const std::string text = "{\"zz\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
    for (auto _ : state)
        benchmark::DoNotOptimize(qelt::QeltConfig::from_json_text(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SkipDeepUnknownValue)->Arg(1000)->Arg(1000000);

// One load of the effective configuration from three layer files on disk.
void BM_Load(benchmark::State& state) {
    // mkdtemp replaces the XXXXXX in place inside root's buffer, which gives a fresh folder.
    std::string root = (std::filesystem::temp_directory_path() / "qelt-bench-XXXXXX").native();
    ::mkdtemp(root.data());
    ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    auto dir = std::filesystem::path(root) / "qelt";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "config.json") << sample().to_json_value().to_pretty_text();
    std::ofstream(dir / "credenciales.json") << R"({"ai": {"llm": {"api_key": "k"}}})";
    std::ofstream(dir / "context.json") << R"({"lang": "qu-PE"})";
    // The files are written once before the loop, so every iteration loads the same three layers.
    for (auto _ : state)
        benchmark::DoNotOptimize(qelt::QeltConfig::load());
    // Removing the folder and unsetting the variable after the loop keeps later benchmarks from
    // seeing these files.
    std::filesystem::remove_all(root);
    ::unsetenv("XDG_CONFIG_HOME");
}
BENCHMARK(BM_Load);

}  // namespace
