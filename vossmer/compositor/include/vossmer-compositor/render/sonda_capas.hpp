#pragma once
// The layer probe: with VOSSMER_DEBUG_CAPAS set, painting reports per painted
// range how deep its layers nested and how many images it drew, and once a
// second a summary line goes to standard error.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vossmer::compositor {

// Whether a value of VOSSMER_DEBUG_CAPAS turns the probe on: present, valid
// UTF-8 and not exactly "0" (an empty value is on).
bool sonda_capas_valor_activo(const char* value);

// Whether the probe is on; read from the environment once per process.
bool sonda_capas_activa();

// Merges one painted range (maximum layer nesting, images drawn, nodes with
// an image, nodes in the range) into the process-wide rows and prints the
// summary when more than 999 ms passed since the last one.
void reportar_capas(std::uint64_t profundidad, std::uint64_t imagenes, std::uint64_t nodos_imagen,
                    std::uint64_t nodos);

// One statistics row, keyed by the node count of the ranges merged into it.
struct Forma {
    std::uint64_t nodos = 0;
    std::uint64_t veces = 0;
    std::uint64_t imagenes = 0;
    std::uint64_t nodos_imagen = 0;
    std::uint64_t profundidad = 0;
    friend bool operator==(const Forma&, const Forma&) = default;
};

// The probe's state and its report, apart from the clock and the output, so
// that a test can drive both. Safe to call from several threads.
class SondaCapas {
  public:
    using Instante = std::chrono::steady_clock::time_point;

    // Merges a report taken at `ahora`; returns the summary line (without
    // its line break) when one is due, having emptied the rows.
    std::optional<std::string> reportar(std::uint64_t profundidad, std::uint64_t imagenes,
                                        std::uint64_t nodos_imagen, std::uint64_t nodos, Instante ahora);
    // The largest depth ever reported.
    std::uint64_t pico() const;

  private:
    mutable std::mutex mutex_;
    std::vector<Forma> formas_;
    std::uint64_t pico_ = 0;
    std::optional<Instante> t0_;
    std::int64_t ultimo_ms_ = 0;
};

// The clock `reportar_capas` reads: the steady clock unless a test put its
// own in its place (null restores the steady clock).
using RelojSonda = SondaCapas::Instante (*)();
void fijar_reloj_sonda_capas(RelojSonda reloj);

}  // namespace vossmer::compositor
