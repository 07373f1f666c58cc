#include "vossmer-3d/error.hpp"

namespace vossmer::v3d {

std::string_view describe(Error3d error) {
    switch (error) {
        case Error3d::EmptyGrid:
            return "la rejilla de vóxeles tiene una dimensión nula";
        case Error3d::TextureTooLarge:
            return "la rejilla de vóxeles no cabe en las texturas 3D del dispositivo";
        case Error3d::UniformTooSmall:
            return "el dispositivo no admite el bloque uniforme de las criaturas (42896 bytes)";
    }
    return "error 3D desconocido";
}

}  // namespace vossmer::v3d
