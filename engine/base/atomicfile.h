#pragma once
// Writing a file so that a reader never finds it half-written or empty: the content
// goes to a file in the same folder that has no name yet (or a temporary one), is
// flushed to disk, and then takes the target's name in one step, after which the
// folder is flushed too. Of two writers the last one wins, whole. A failed write (a
// full disk) throws and leaves the old file as it was; a killed writer leaves nothing.
#include <functional>
#include <string>

class TIEStream;

void IEWriteFileAtomically(const std::string& path, const std::function<void(TIEStream&)>& write);
