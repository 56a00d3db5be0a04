// Time from a RAW option change in the RAW panel to the new picture shown in the real
// window (offscreen), for the CR2: the brightness typed in the panel alternates
// between 1.8 and 1.0, so that every change shows another picture. The time runs
// from the change (the panel's box) through the reload's debounce and decode(s) to
// the moment the view's picture holds the new pixels and has painted them; where the
// window puts a full-size decode in place after a quicker picture, the time to that
// is given too. Also prints the delay the reload's debounce settled to.
// Prints figures; asserts nothing.
//
// Runs in a temporary HOME so that no sidecar of the user's is touched.
// usage: bench_raw_option [runs]   (the CR2 from $BRISCA_BENCH_DATA, default /tmp/brisca-bench-data;
//        BENCH_VERBOSE=1 prints each run and the debounce delay after it)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "gui/app/mainform.h"
#include "gui/app/debounce.h"
#include "gui/panel/rawpanel.h"
#include "gui/photo/openphoto.h"
#include "gui/widgets/foldertree.h"
#include "gui/widgets/imageview.h"
#include "gui/widgets/thumbnailstrip.h"
#include "tests/gui/windowparts.h"

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A sum over a grid of the picture the view shows.
uint64_t ShownSum(TMainForm& form) {
    const TIEBitmap& b = View(form)->IEBitmap();
    uint64_t sum = 0;
    for (int y = 0; y < b.Height(); y += 7)
        for (int x = 0; x < b.Width(); x += 7) sum += b.Pixel24(x, y).r * 3u + b.Pixel24(x, y).g;
    return sum;
}

void Spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 6;
    const QString data = qEnvironmentVariableIsSet("BRISCA_BENCH_DATA") ? qEnvironmentVariable("BRISCA_BENCH_DATA")
                                                                        : QString("/tmp/brisca-bench-data");
    const QString dir = home.path() + "/raw";
    QDir().mkpath(dir);
    if (!QFile::copy(data + "/IMG_5952.CR2", dir + "/IMG_5952.CR2")) {
        std::fprintf(stderr, "no %s/IMG_5952.CR2 (bash /work/shared/bench-data.sh makes it)\n", qPrintable(data));
        return 1;
    }

    TMainForm form;
    form.resize(1400, 900);
    form.show();
    Tree(form)->SetFolder(dir);
    while (Strip(form)->ImageCount() != 1) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Strip(form)->SetSelectedIndex(0);
    while (PhotoOf(form)->IsOpening()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Spin(300);

    TAdaptiveDebounce& reload = form.RAWReload();
    auto settled = [&] {
        return !reload.InProgress() && !reload.Pending() && !Child<QTimer>(form, "TimerRAWReload")->isActive();
    };
    std::vector<double> shown, inFull;
    for (int i = 0; i < runs + 1; ++i) {  // the first change warms the debounce up
        const uint64_t before = ShownSum(form);
        QElapsedTimer t;
        t.start();
        RAWPanelOf(form)->EdtBright->setText(i % 2 == 0 ? "1.8" : "1.0");
        double shownMs = -1;
        while (t.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            if (ShownSum(form) != before) {
                View(form)->viewport()->repaint();
                shownMs = t.nsecsElapsed() / 1e6;
                break;
            }
        }
        // Then everything in place: the reload ended, and any decode still running (at
        // full size, after a quicker picture) has ended and been put in place.
        while (t.elapsed() < 60000 && !settled()) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        PhotoOf(form)->Decoder().WaitForIdle();
        for (int k = 0; k < 20; ++k) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        View(form)->viewport()->repaint();
        const double allMs = t.nsecsElapsed() / 1e6;
        if (getenv("BENCH_VERBOSE"))
            std::printf("  run %d: shown %.1f all %.1f interval %d\n", i, shownMs, allMs, reload.Interval());
        if (i == 0) continue;
        shown.push_back(shownMs);
        inFull.push_back(allMs);
        Spin(200);
    }
    std::printf("CR2 RAW option change -> new picture shown: median %7.1f ms (n=%zu)\n", Median(shown), shown.size());
    for (double v : shown) std::printf("    shown %.1f\n", v);
    std::printf("CR2 RAW option change -> full-size decode in place: median %7.1f ms\n", Median(inFull));
    std::printf("reload debounce settled to %d ms\n", reload.Interval());
    return 0;
}
