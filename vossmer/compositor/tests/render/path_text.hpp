#pragma once
// A path written as short text ("M0,0 L10,0 Z", coordinates rounded to three
// decimals), so that tables of expected paths read as path data.

#include <cmath>
#include <cstdio>
#include <string>

#include <vossmer-raster/geometry.hpp>

namespace vossmer::compositor::testing {

inline std::string path_text(const raster::BezPath& path) {
    const auto num = [](double v) {
        double r = std::round(v * 1000.0) / 1000.0;
        if (r == 0.0) r = 0.0;  // no "-0"
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", r);
        return std::string(buf);
    };
    const auto pt = [&](raster::Point p) { return num(p.x) + "," + num(p.y); };
    std::string out;
    for (const raster::PathEl& el : path.elements()) {
        if (!out.empty()) out += ' ';
        switch (el.kind) {
            case raster::PathEl::Kind::move_to:
                out += "M" + pt(el.p[0]);
                break;
            case raster::PathEl::Kind::line_to:
                out += "L" + pt(el.p[0]);
                break;
            case raster::PathEl::Kind::quad_to:
                out += "Q" + pt(el.p[0]) + " " + pt(el.p[1]);
                break;
            case raster::PathEl::Kind::cubic_to:
                out += "C" + pt(el.p[0]) + " " + pt(el.p[1]) + " " + pt(el.p[2]);
                break;
            case raster::PathEl::Kind::close:
                out += "Z";
                break;
        }
    }
    return out;
}

}  // namespace vossmer::compositor::testing
