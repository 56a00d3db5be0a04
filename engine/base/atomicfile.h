#pragma once
// Writing a file so that a reader never finds it half-written: the content goes to a
// temporary file in the same folder, is flushed to disk, and then renamed over the
// target. A failed write (a full disk) throws and leaves the old file as it was.
#include <functional>
#include <string>

class TIEStream;

void IEWriteFileAtomically(const std::string& path, const std::function<void(TIEStream&)>& write);
