#include "engine/imageio/exiffields.h"

namespace {

using K = TEXIFKind;
// Text fields: only the std::string pointer is set. The aggregate's order is label, kind, text,
// integer and real member pointer, then key.
constexpr TEXIFField T(const char* label, std::string TIOEXIF::*m, const char* key) {
    return {label, K::Text, m, nullptr, nullptr, key};
}
// Integer fields keep their member in the int32_t slot; the text and real slots stay null.
constexpr TEXIFField I(const char* label, int32_t TIOEXIF::*m, const char* key) {
    return {label, K::Integer, nullptr, m, nullptr, key};
}
// Real fields use the double slot, and the other two stay null.
constexpr TEXIFField R(const char* label, double TIOEXIF::*m, const char* key) {
    return {label, K::Real, nullptr, nullptr, m, key};
}

// EXIFFields hands the entries out in this order. Exposure Time uses the double slot under a kind
// of its own. Subject Area, GPS Latitude and GPS Longitude have no member pointer at all, so their
// kinds must be handled without one. The two Subject Location entries carry an empty key and name
// no tag. Labels need not match the tag's name: for example, Exif Image Width reads
// Exif.Photo.PixelXDimension.
const TEXIFField kFields[] = {
    T("Image Description", &TIOEXIF::ImageDescription, "Exif.Image.ImageDescription"),
    T("Make", &TIOEXIF::Make, "Exif.Image.Make"),
    T("Model", &TIOEXIF::Model, "Exif.Image.Model"),
    I("Orientation", &TIOEXIF::Orientation, "Exif.Image.Orientation"),
    R("X Resolution", &TIOEXIF::XResolution, "Exif.Image.XResolution"),
    R("Y Resolution", &TIOEXIF::YResolution, "Exif.Image.YResolution"),
    T("Software", &TIOEXIF::Software, "Exif.Image.Software"),
    T("Date/Time", &TIOEXIF::DateTime, "Exif.Image.DateTime"),
    T("Copyright", &TIOEXIF::Copyright, "Exif.Image.Copyright"),
    {"Exposure Time", K::ExposureTime, nullptr, nullptr, &TIOEXIF::ExposureTime, "Exif.Photo.ExposureTime"},
    R("F-Number", &TIOEXIF::FNumber, "Exif.Photo.FNumber"),
    I("Exposure Program", &TIOEXIF::ExposureProgram, "Exif.Photo.ExposureProgram"),
    T("Exif Version", &TIOEXIF::ExifVersion, "Exif.Photo.ExifVersion"),
    T("Date/Time Original", &TIOEXIF::DateTimeOriginal, "Exif.Photo.DateTimeOriginal"),
    T("Date/Time Digitized", &TIOEXIF::DateTimeDigitized, "Exif.Photo.DateTimeDigitized"),
    R("Compressed Bits Per Pixel", &TIOEXIF::CompressedBitsPerPixel, "Exif.Photo.CompressedBitsPerPixel"),
    R("Shutter Speed Value", &TIOEXIF::ShutterSpeedValue, "Exif.Photo.ShutterSpeedValue"),
    R("Aperture Value", &TIOEXIF::ApertureValue, "Exif.Photo.ApertureValue"),
    R("Brightness Value", &TIOEXIF::BrightnessValue, "Exif.Photo.BrightnessValue"),
    R("Exposure Bias Value", &TIOEXIF::ExposureBiasValue, "Exif.Photo.ExposureBiasValue"),
    R("Max Aperture Value", &TIOEXIF::MaxApertureValue, "Exif.Photo.MaxApertureValue"),
    R("Subject Distance", &TIOEXIF::SubjectDistance, "Exif.Photo.SubjectDistance"),
    I("Metering Mode", &TIOEXIF::MeteringMode, "Exif.Photo.MeteringMode"),
    I("Light Source", &TIOEXIF::LightSource, "Exif.Photo.LightSource"),
    I("Flash", &TIOEXIF::Flash, "Exif.Photo.Flash"),
    R("Focal Length", &TIOEXIF::FocalLength, "Exif.Photo.FocalLength"),
    T("Subsec Time", &TIOEXIF::SubsecTime, "Exif.Photo.SubSecTime"),
    T("Subsec Time Original", &TIOEXIF::SubsecTimeOriginal, "Exif.Photo.SubSecTimeOriginal"),
    T("Subsec Time Digitized", &TIOEXIF::SubsecTimeDigitized, "Exif.Photo.SubSecTimeDigitized"),
    T("FlashPix Version", &TIOEXIF::FlashPixVersion, "Exif.Photo.FlashpixVersion"),
    I("Color Space", &TIOEXIF::ColorSpace, "Exif.Photo.ColorSpace"),
    I("Exif Image Width", &TIOEXIF::ExifImageWidth, "Exif.Photo.PixelXDimension"),
    I("Exif Image Height", &TIOEXIF::ExifImageHeight, "Exif.Photo.PixelYDimension"),
    T("Related Sound File", &TIOEXIF::RelatedSoundFile, "Exif.Photo.RelatedSoundFile"),
    R("FocalPlane X Resolution", &TIOEXIF::FocalPlaneXResolution, "Exif.Photo.FocalPlaneXResolution"),
    R("FocalPlane Y Resolution", &TIOEXIF::FocalPlaneYResolution, "Exif.Photo.FocalPlaneYResolution"),
    I("FocalPlane Resolution Unit", &TIOEXIF::FocalPlaneResolutionUnit, "Exif.Photo.FocalPlaneResolutionUnit"),
    R("Exposure Index", &TIOEXIF::ExposureIndex, "Exif.Photo.ExposureIndex"),
    I("Sensing Method", &TIOEXIF::SensingMethod, "Exif.Photo.SensingMethod"),
    I("File Source", &TIOEXIF::FileSource, "Exif.Photo.FileSource"),
    I("Scene Type", &TIOEXIF::SceneType, "Exif.Photo.SceneType"),
    T("User Comment", &TIOEXIF::UserComment, "Exif.Photo.UserComment"),
    T("Camera Owner Name", &TIOEXIF::CameraOwnerName, "Exif.Photo.CameraOwnerName"),
    T("Body Serial Number", &TIOEXIF::BodySerialNumber, "Exif.Photo.BodySerialNumber"),
    T("Lens Make", &TIOEXIF::LensMake, "Exif.Photo.LensMake"),
    T("Lens Model", &TIOEXIF::LensModel, "Exif.Photo.LensModel"),
    T("Lens Serial Number", &TIOEXIF::LensSerialNumber, "Exif.Photo.LensSerialNumber"),
    R("Gamma", &TIOEXIF::Gamma, "Exif.Photo.Gamma"),
    {"Subject Area", K::SubjectArea, nullptr, nullptr, nullptr, "Exif.Photo.SubjectArea"},
    I("Subject Location X", &TIOEXIF::SubjectLocationX, ""),
    I("Subject Location Y", &TIOEXIF::SubjectLocationY, ""),
    T("XP Title", &TIOEXIF::XPTitle, "Exif.Image.XPTitle"),
    T("XP Comment", &TIOEXIF::XPComment, "Exif.Image.XPComment"),
    T("XP Author", &TIOEXIF::XPAuthor, "Exif.Image.XPAuthor"),
    T("XP Keywords", &TIOEXIF::XPKeywords, "Exif.Image.XPKeywords"),
    T("XP Subject", &TIOEXIF::XPSubject, "Exif.Image.XPSubject"),
    T("GPS Version ID", &TIOEXIF::GPSVersionID, "Exif.GPSInfo.GPSVersionID"),
    T("GPS Datestamp", &TIOEXIF::GPSDateStamp, "Exif.GPSInfo.GPSDateStamp"),
    R("GPS Altitude", &TIOEXIF::GPSAltitude, "Exif.GPSInfo.GPSAltitude"),
    {"GPS Latitude", K::Latitude, nullptr, nullptr, nullptr, "Exif.GPSInfo.GPSLatitude"},
    {"GPS Longitude", K::Longitude, nullptr, nullptr, nullptr, "Exif.GPSInfo.GPSLongitude"},
};
// Pins the table at 61 entries, so adding or removing a field fails to compile until this count is
// changed with it.
static_assert(std::size(kFields) == 61);

}  // namespace

// The span views the static array, so it stays valid for the life of the program and nothing is
// copied.
std::span<const TEXIFField> EXIFFields() { return kFields; }
