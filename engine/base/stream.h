#pragma once
// Byte streams for the engine's binary formats (effect chain, parameter record).
// A stream knows its size and position, so readers can refuse lengths larger than
// what remains instead of allocating them. Writes that fail (a full disk) throw.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class TIEStream {
public:
    virtual ~TIEStream() = default;
    // Reads up to n bytes; returns how many were read (fewer at the end).
    virtual size_t Read(void* buffer, size_t n) = 0;
    // Writes n bytes or throws std::runtime_error.
    virtual void Write(const void* buffer, size_t n) = 0;
    virtual int64_t Position() const = 0;
    virtual void Seek(int64_t position) = 0;
    virtual int64_t Size() const = 0;
    int64_t Remaining() const { return Size() - Position(); }
};

class TIEMemoryStream : public TIEStream {
public:
    TIEMemoryStream() = default;
    explicit TIEMemoryStream(std::vector<uint8_t> data) : fData(std::move(data)) {}
    TIEMemoryStream(const void* data, size_t size);
    size_t Read(void* buffer, size_t n) override;
    void Write(const void* buffer, size_t n) override;
    int64_t Position() const override { return fPos; }
    void Seek(int64_t position) override;
    int64_t Size() const override { return static_cast<int64_t>(fData.size()); }
    const std::vector<uint8_t>& Data() const { return fData; }

private:
    std::vector<uint8_t> fData;
    int64_t fPos = 0;
};

// A file opened for reading (others may read, not write) or created/truncated for writing.
class TIEFileStream : public TIEStream {
public:
    enum class Mode { Read, Create };
    // Throws std::runtime_error with the path and the system's reason when the file cannot be opened.
    TIEFileStream(const std::string& path, Mode mode);
    ~TIEFileStream() override;
    TIEFileStream(const TIEFileStream&) = delete;
    TIEFileStream& operator=(const TIEFileStream&) = delete;

    size_t Read(void* buffer, size_t n) override;
    void Write(const void* buffer, size_t n) override;
    int64_t Position() const override;
    void Seek(int64_t position) override;
    int64_t Size() const override;
    // Flushes and closes; throws when the data could not be written. The destructor
    // closes silently, so writers call Close() to learn about a failed write.
    void Close();

private:
    std::FILE* fFile = nullptr;
    std::string fPath;
    int64_t fSize = 0;  // of a file opened for reading
    Mode fMode;
};

// Little-endian field readers and writers shared by the stream formats.
namespace iestream {

void WriteInt32(TIEStream& s, int32_t v);
void WriteByte(TIEStream& s, uint8_t v);
void WriteDouble(TIEStream& s, double v);
void WriteText(TIEStream& s, const std::string& text);  // Int32 length + bytes

// Each reader throws EIEException "File stream is corrupt" when the stream ends first.
int32_t ReadInt32(TIEStream& s);
uint8_t ReadByte(TIEStream& s);
double ReadDouble(TIEStream& s);
// A text whose length is negative or larger than what remains is corrupt.
std::string ReadText(TIEStream& s);
void ReadExact(TIEStream& s, void* buffer, size_t n);

}  // namespace iestream
