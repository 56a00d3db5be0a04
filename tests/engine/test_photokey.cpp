/*
 * Checks GetFileMD5Hash, the content key for photos. It must give the MD5 digest as 32 upper-case
 * hex digits and an empty string for a missing path or a directory. It must throw at once for a
 * named pipe. For a file larger than one read block it must match md5sum, and a renamed copy must
 * get the same key.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/photo/photokey.h"

namespace fs = std::filesystem;

TEST(PhotoKey, Md5InUpperCaseAndEmptyForMissingFiles) {
    // No process id in this folder name, unlike the other tests; it is removed at the end of the
    // test.
    const fs::path dir = fs::temp_directory_path() / "brisca-photokey";
    fs::create_directories(dir);
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    // Both expected values are upper-case hex digests of the bytes just written.
    EXPECT_EQ(GetFileMD5Hash(write("empty.jpg", "")), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(GetFileMD5Hash(write("abc.jpg", "abc")), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(GetFileMD5Hash((dir / "missing.jpg").string()), "");
    // A directory exists but gives an empty key, the same as a missing file.
    EXPECT_EQ(GetFileMD5Hash(dir.string()), "");
    // A pipe named like a photo is refused at once instead of waited on.
    const std::string pipe = (dir / "pipe.jpg").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for reading would block until a writer appears, which is why the refusal must
    // come before any read.
    EXPECT_THROW(GetFileMD5Hash(pipe), std::runtime_error);

    // Larger than one read block: the same key as md5sum, and a renamed copy shares it.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    // The values depend on the position, so a block read twice or skipped would change the digest.
    for (size_t i = 0; i < big.size(); ++i) big[i] = char((i * 131) >> 3);
    const std::string a = write("big.cr2", big), b = write("renamed copy.CR2", big);
    std::string expected;
    // The path is quoted because the second file name contains a space.
    if (FILE* p = popen(("md5sum '" + a + "'").c_str(), "r")) {
        char buf[64] = {};
        // fgets with 33 reads at most 32 characters, exactly the hex digest, and stops before the
        // file name md5sum prints after it.
        if (fgets(buf, 33, p)) expected = buf;
        pclose(p);
    }
    // md5sum prints lower-case hex, so it is upper-cased to match the key's form.
    for (char& c : expected) c = char(std::toupper(static_cast<unsigned char>(c)));
    // If popen or the read failed, expected stays empty and this assertion stops the test before
    // the comparisons.
    ASSERT_EQ(expected.size(), 32u);
    EXPECT_EQ(GetFileMD5Hash(a), expected);
    EXPECT_EQ(GetFileMD5Hash(b), expected);
    fs::remove_all(dir);
}
