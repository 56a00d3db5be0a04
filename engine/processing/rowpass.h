#pragma once
// The row loop of the pixel operations: rows run on all threads (IEParallelRows), and
// the percentage of rows done, truncated, goes to the progress handler on the calling
// thread whenever it changes.
#include <functional>

#include "engine/processing/parallel.h"
#include "engine/processing/progress.h"

template <typename Body>
void IERowPass(int rows, Body&& body, const TIEProgressEvent& progress) {
    TIERowProgress rowProgress(progress, rows);
    std::function<void(int)> rowsDone;
    if (progress) rowsDone = [&rowProgress](int n) { rowProgress.Row(n); };
    IEParallelRows(rows, body, rowsDone);
}
