#include "vossmer-3d/error.hpp"

namespace vossmer::v3d {

// Maps each Error3d to a Spanish message for logs. A value outside the listed cases falls out of
// the switch to a generic unknown-error text. Multiverse::render prints this text when a voxel
// renderer can't be built.
std::string_view describe(Error3d error) {
    switch (error) {
        case Error3d::EmptyGrid:
            return "la rejilla de vóxeles tiene una dimensión nula";
        case Error3d::TextureTooLarge:
            return "la rejilla de vóxeles no cabe en las texturas 3D del dispositivo";
        case Error3d::CreatureBlockTooLarge:
            return "el dispositivo no admite el bloque de almacenamiento de las criaturas (42896 bytes)";
        case Error3d::TooManyVertices:
            return "la malla supera los 65536 vértices que alcanzan los índices de 16 bits";
        case Error3d::IndexOutOfRange:
            return "un índice de la malla no es menor que su número de vértices";
        case Error3d::ImageBytes:
            return "RGBA8 w*h*4 esperado";
        case Error3d::ImageSize:
            return "la imagen tiene un lado nulo o mayor que el máximo 2D del dispositivo";
    }
    return "error 3D desconocido";
}

}  // namespace vossmer::v3d
