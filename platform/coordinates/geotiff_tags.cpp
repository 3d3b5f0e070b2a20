// GeoTIFF tags by libgeotiff (over libtiff): the pixel-to-model transform, taken as a world
// file's six terms, and the coordinate system named by the geokeys.
#include "platform/coordinates/geotiff_tags.h"

#include <geotiff/geo_normalize.h>
#include <geotiff/geotiff.h>
#include <geotiff/geovalues.h>
#include <geotiff/xtiffio.h>
#include <proj.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/files/handles.h"

namespace {

// Raster space to model space at (column, row); false without a transform.
bool ModelPoint(GTIF* tags, double column, double row, double* x, double* y) {
    *x = column;
    *y = row;
    return GTIFImageToPCS(tags, x, y) && std::isfinite(*x) && std::isfinite(*y);
}

// libgeotiff's complaints about a file's keys: the keys it could not take are left out.
void QuietKeys(GTIF*, int, const char*, ...) {}

// libgeotiff writes a definition's numbers into fixed buffers as it makes its PROJ string, some
// by %f: a number beyond these bounds (no real system has one) would overrun them.
bool NumbersFitText(const GTIFDefn& definition) {
    const auto fits = [](double v) { return std::isfinite(v) && std::fabs(v) <= 1e9; };
    if (!fits(definition.SemiMajor) || !fits(definition.SemiMinor) ||
        !fits(definition.PMLongToGreenwich) || !fits(definition.UOMLengthInMeters) ||
        !fits(definition.UOMAngleInDegrees)) {
        return false;
    }
    for (int i = 0; i < definition.nParms && i < MAX_GTIF_PROJPARMS; ++i) {
        if (!fits(definition.ProjParm[i])) return false;
    }
    for (int i = 0; i < definition.TOWGS84Count && i < 7; ++i) {
        if (!fits(definition.TOWGS84[i])) return false;
    }
    return true;
}

void CopySystem(const char* text, GeoTiffReference* reference) {
    if (text != nullptr && std::strlen(text) < sizeof reference->system) {
        std::strcpy(reference->system, text);
    }
}

// "EPSG:n" for a system of the EPSG register, else the PROJ string libgeotiff makes of the
// file's own definition; left empty when the keys name nothing. False when the keys say that the
// model is no longitude and latitude (projected, geocentric) and name no system that can be
// told: its numbers would be taken as degrees.
bool ReadSystem(GTIF* tags, GeoTiffReference* reference) {
    unsigned short model = 0;
    const bool notDegrees =
        GTIFKeyGetSHORT(tags, GTModelTypeGeoKey, &model, 0, 1) == 1 && model != ModelTypeGeographic;
    GTIFDefn* definition = GTIFAllocDefn();
    if (definition == nullptr) return false;
    if (GTIFGetDefn(tags, definition)) {
        int code = 0;
        if (definition->Model == ModelTypeProjected && definition->PCS != KvUserDefined) {
            code = definition->PCS;
        } else if (definition->Model == ModelTypeGeographic && definition->GCS != KvUserDefined) {
            code = definition->GCS;
        }
        if (code > 0) {
            std::snprintf(reference->system, sizeof reference->system, "EPSG:%d", code);
        } else if (NumbersFitText(*definition)) {
            char* text = GTIFGetProj4Defn(definition);
            CopySystem(text, reference);
            if (text != nullptr) GTIFFreeMemory(text);
        }
    }
    GTIFFreeDefn(definition);
    return reference->system[0] != 0 || !notDegrees;
}

}  // namespace

BOOL ReadGeoTiffReference(HANDLE file, GeoTiffReference* reference) {
    *reference = GeoTiffReference{};
    auto* opened = platform::HandleAs<platform::FileObject>(file);
    if (opened == nullptr) return FALSE;
    // libtiff closes what it is given; the handle keeps its own descriptor. The copy shares the
    // file's offset, and libtiff reads the header from where that stands.
    const int fd = dup(opened->fd);
    if (fd < 0) return FALSE;
    if (lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return FALSE;
    }
    // A file that is no TIFF, or a damaged one, is answered by FALSE; libtiff's lines on stderr
    // would only repeat it.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    // "m": read, not mapped, so that a file cut short meanwhile fails a read instead of faulting.
    TIFF* tiff = XTIFFFdOpen(fd, "GeoTIFF", "rm");
    if (tiff == nullptr) {
        close(fd);
        return FALSE;
    }
    GTIF* tags = GTIFNewEx(tiff, QuietKeys, nullptr);
    BOOL found = FALSE;
    if (tags != nullptr) {
        // libgeotiff looks codes up in PROJ's database through a context of its own: offline and
        // quiet as the program's own contexts.
        if (auto* context = static_cast<PJ_CONTEXT*>(GTIFGetPROJContext(tags, TRUE, nullptr))) {
            proj_context_set_enable_network(context, 0);
            proj_log_level(context, PJ_LOG_NONE);
        }
        // A few of its look-ups (units of angle) go through PROJ's default context instead.
        proj_context_set_enable_network(nullptr, 0);
        proj_log_level(nullptr, PJ_LOG_NONE);
        // The model transform names raster space, where a pixel's centre lies half a pixel in
        // from its corner, unless the file ties points to pixel centres.
        unsigned short rasterType = RasterPixelIsArea;
        GTIFKeyGetSHORT(tags, GTRasterTypeGeoKey, &rasterType, 0, 1);
        const double centre = rasterType == RasterPixelIsPoint ? 0.0 : 0.5;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (ModelPoint(tags, centre, centre, &x0, &y0) &&
            ModelPoint(tags, centre + 1, centre, &x1, &y1) &&
            ModelPoint(tags, centre, centre + 1, &x2, &y2)) {
            reference->a = x1 - x0;
            reference->d = y1 - y0;
            reference->b = x2 - x0;
            reference->e = y2 - y0;
            reference->c = x0;
            reference->f = y0;
            found = ReadSystem(tags, reference) ? TRUE : FALSE;
        }
        GTIFFree(tags);
    }
    XTIFFClose(tiff);
    return found;
}
