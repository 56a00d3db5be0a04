#pragma once
// The EXIF values of TIOParams declared once: the information window's label, the
// value's kind and its member. The record stream, the metadata reader and the
// information rows all walk this table, so the three cannot drift apart.
#include <span>
#include <string>

#include "engine/imageio/ioparams.h"

enum class TEXIFKind { Text, Integer, Real, ExposureTime, SubjectArea, Latitude, Longitude };

struct TEXIFField {
    const char* Label;
    TEXIFKind Kind;
    std::string TIOEXIF::*Text = nullptr;
    int32_t TIOEXIF::*Integer = nullptr;
    double TIOEXIF::*Real = nullptr;
    // The Exiv2 key the value is read from ("" for the composite rows).
    const char* Key = "";
};

// The 61 rows of the EXIF tab, in order.
std::span<const TEXIFField> EXIFFields();
