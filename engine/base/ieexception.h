#pragma once
// The exception of the adjustment model and the processing operations. It carries
// fixed English messages (the caller translates what it shows to the user).
#include <stdexcept>
#include <string>

class EIEException : public std::runtime_error {
public:
    explicit EIEException(const std::string& message) : std::runtime_error(message) {}
};

// Fixed messages shared by several units.
namespace ieMsg {
inline constexpr const char* FileStreamCorrupt = "File stream is corrupt";
inline constexpr const char* InvalidProperty = "Invalid Property";
}  // namespace ieMsg
