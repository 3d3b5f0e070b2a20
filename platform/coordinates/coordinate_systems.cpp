// Coordinate systems by PROJ: each opened system has a context of its own, offline, and one
// operation from its axes (east, north) to WGS 84 longitude and latitude.
#include "platform/coordinates/coordinate_systems.h"

#include <proj.h>

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

struct CoordinateSystemObject {
    PJ_CONTEXT* context;
    PJ* toDegrees;
};

namespace {

constexpr int kBoxEdgePoints = 21;

bool IsGeographic(PJ_TYPE type) {
    return type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_GEOGRAPHIC_3D_CRS;
}

// Longitude and latitude in degrees: a geographic system whose axes are both in degrees. A
// system with a datum shift of its own (WKT's TOWGS84) is judged by the system it shifts.
bool InDegrees(PJ_CONTEXT* context, PJ* crs) {
    PJ* base = proj_get_type(crs) == PJ_TYPE_BOUND_CRS ? proj_get_source_crs(context, crs)
                                                       : proj_clone(context, crs);
    if (base == nullptr) return false;
    bool degrees = IsGeographic(proj_get_type(base));
    PJ* axes = degrees ? proj_crs_get_coordinate_system(context, base) : nullptr;
    if (axes == nullptr) degrees = false;
    const int count = axes != nullptr ? proj_cs_get_axis_count(context, axes) : 0;
    for (int i = 0; i < count && degrees; ++i) {
        double toRadians = 0;
        if (!proj_cs_get_axis_info(context, axes, i, nullptr, nullptr, nullptr, &toRadians, nullptr,
                                   nullptr, nullptr) ||
            std::fabs(toRadians - M_PI / 180) > 1e-12) {
            degrees = i >= 2;  // a third axis (height) may have any unit
        }
    }
    if (axes != nullptr) proj_destroy(axes);
    proj_destroy(base);
    return degrees;
}

// A PROJ string names a system only with "+type=crs"; libgeotiff's strings leave it out.
std::string SystemText(const char* text) {
    std::string s(text);
    const size_t start = s.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && s[start] == '+' && s.find("+type=crs") == std::string::npos) {
        s += " +type=crs";
    }
    return s;
}

bool Finite(const PJ_COORD& c) {
    return std::isfinite(c.xy.x) && std::isfinite(c.xy.y) && c.xy.x != HUGE_VAL &&
           c.xy.y != HUGE_VAL;
}

}  // namespace

HGEOSYSTEM OpenCoordinateSystem(const char* text, int32_t* kind) {
    if (text == nullptr || text[0] == 0) return nullptr;
    PJ_CONTEXT* context = proj_context_create();
    if (context == nullptr) return nullptr;
    // Failures are answered by a null handle; PROJ's own lines on stderr would only repeat them.
    proj_log_level(context, PJ_LOG_NONE);
    // Whatever PROJ_NETWORK or proj.ini say: a load never waits on a download, offline or on a
    // slow line, and PROJ then chooses among the grids that are installed.
    proj_context_set_enable_network(context, 0);
    PJ* crs = nullptr;
    PJ* wgs84 = nullptr;
    PJ* raw = nullptr;
    PJ* toDegrees = nullptr;
    bool degrees = false;
    try {
        crs = proj_create(context, SystemText(text).c_str());
        if (crs != nullptr && proj_is_crs(crs)) {
            degrees = InDegrees(context, crs);
            wgs84 = proj_create(context, "EPSG:4326");
            if (wgs84 != nullptr)
                raw = proj_create_crs_to_crs_from_pj(context, crs, wgs84, nullptr, nullptr);
            // Whatever the systems' own axis orders: east then north in, longitude then latitude
            // out.
            if (raw != nullptr) toDegrees = proj_normalize_for_visualization(context, raw);
        }
    } catch (const std::bad_alloc&) {
        toDegrees = nullptr;
    }
    for (PJ* each : {crs, wgs84, raw}) {
        if (each != nullptr) proj_destroy(each);
    }
    CoordinateSystemObject* system = nullptr;
    if (toDegrees != nullptr)
        system = new (std::nothrow) CoordinateSystemObject{context, toDegrees};
    if (system == nullptr) {
        if (toDegrees != nullptr) proj_destroy(toDegrees);
        proj_context_destroy(context);
        return nullptr;
    }
    if (kind != nullptr) *kind = degrees ? GEOSYSTEM_DEGREES : GEOSYSTEM_PROJECTED;
    return system;
}

BOOL CoordinatesToDegrees(HGEOSYSTEM system, double x, double y, double* longitude,
                          double* latitude) {
    if (system == nullptr) return FALSE;
    proj_errno_reset(system->toDegrees);
    const PJ_COORD out = proj_trans(system->toDegrees, PJ_FWD, proj_coord(x, y, 0, 0));
    if (!Finite(out) || proj_errno(system->toDegrees) != 0) return FALSE;
    *longitude = out.xy.x;
    *latitude = out.xy.y;
    return TRUE;
}

BOOL DegreesToCoordinates(HGEOSYSTEM system, int32_t count, const double* longitudes,
                          const double* latitudes, double* xs, double* ys) {
    if (system == nullptr || count < 0) return FALSE;
    for (int32_t i = 0; i < count; ++i) {
        xs[i] = longitudes[i];
        ys[i] = latitudes[i];
    }
    proj_errno_reset(system->toDegrees);
    const size_t n = static_cast<size_t>(count);
    const size_t done = proj_trans_generic(system->toDegrees, PJ_INV, xs, sizeof(double), n, ys,
                                           sizeof(double), n, nullptr, 0, 0, nullptr, 0, 0);
    BOOL all = done == n ? TRUE : FALSE;
    for (int32_t i = 0; i < count; ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]) || xs[i] == HUGE_VAL ||
            ys[i] == HUGE_VAL) {
            xs[i] = HUGE_VAL;
            ys[i] = HUGE_VAL;
            all = FALSE;
        }
    }
    return all;
}

BOOL BoxToDegrees(HGEOSYSTEM system, double xMin, double yMin, double xMax, double yMax,
                  double* longitudeMin, double* latitudeMin, double* longitudeMax,
                  double* latitudeMax) {
    if (system == nullptr) return FALSE;
    double out[4] = {};
    if (!proj_trans_bounds(system->context, system->toDegrees, PJ_FWD, xMin, yMin, xMax, yMax,
                           &out[0], &out[1], &out[2], &out[3], kBoxEdgePoints)) {
        return FALSE;
    }
    for (double v : out) {
        if (!std::isfinite(v)) return FALSE;
    }
    *longitudeMin = out[0];
    *latitudeMin = out[1];
    *longitudeMax = out[2];
    *latitudeMax = out[3];
    return TRUE;
}

BOOL MissingGridName(HGEOSYSTEM system, char* name, DWORD capacity) {
    if (name == nullptr || capacity == 0) return FALSE;
    name[0] = 0;
    if (system == nullptr) return FALSE;
    // Of a choice between operations, the one the failed point was given to.
    PJ* used = proj_trans_get_last_used_operation(system->toDegrees);
    PJ* operation = used != nullptr ? used : system->toDegrees;
    const int count = proj_coordoperation_get_grid_used_count(system->context, operation);
    for (int i = 0; i < count && name[0] == 0; ++i) {
        const char* grid = nullptr;
        int available = 0;
        if (!proj_coordoperation_get_grid_used(system->context, operation, i, &grid, nullptr,
                                               nullptr, nullptr, nullptr, nullptr, &available)) {
            continue;
        }
        // "@" marks a grid the operation can do without.
        if (available || grid == nullptr || grid[0] == 0 || grid[0] == '@') continue;
        std::snprintf(name, capacity, "%s", grid);
    }
    if (used != nullptr) proj_destroy(used);
    return name[0] != 0 ? TRUE : FALSE;
}

void CloseCoordinateSystem(HGEOSYSTEM system) {
    if (system == nullptr) return;
    proj_destroy(system->toDegrees);
    proj_context_destroy(system->context);
    delete system;
}
