// The zoom in the photo's own pixels in the real window (offscreen), for the 24 MP JPEG
// and the CR2: the time from the 100 % command to the full-size pixels shown over the
// part of the photo seen, and from a scroll of one screen at 100 % to the same; once
// with the photo's own chain (tone records only: the part seen renders alone) and once
// with a straightening angle (the full-size picture renders whole once, then every
// part is cut from it). Then the process's peak memory (VmHWM). Prints figures;
// asserts nothing.
//
// Runs in a temporary HOME so that no sidecar of the user's is touched.
// usage: bench_gui_zoom [runs]   (photos from $BRISCA_BENCH_DATA, default /tmp/brisca-bench-data)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/memorypolicy.h"
#include "engine/effects/effectslist.h"
#include "engine/effects/programslots.h"
#include "gui/app/mainform.h"
#include "gui/photo/openphoto.h"
#include "gui/widgets/imageview.h"
#include "tests/gui/windowparts.h"

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string PeakMemory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return line.substr(6);
    return "?";
}

bool SharpCoversSeen(TImageView* view) {
    return view->SharpShown() && view->SharpRect().contains(view->VisiblePhotoRect());
}

// Until the full-size pixels cover the part seen and the view painted them.
double WaitSharp(TImageView* view, QElapsedTimer& t) {
    while (!SharpCoversSeen(view) && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    view->viewport()->repaint();
    return t.nsecsElapsed() / 1e6;
}

void WaitRendered(TMainForm& form) {
    QElapsedTimer t;
    t.start();
    while ((!PhotoOf(form)->Renderer().Idle() || View(form)->QuickShown()) && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    QTest::qWait(50);
}

void ZoomBox(TMainForm& form, const char* text) {
    auto* box = Child<QLineEdit>(form, "EdZoomPrepare");
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
}

void Measure(TMainForm& form, const char* what, int runs) {
    TImageView* view = View(form);
    double lastRender = 0;
    const QMetaObject::Connection c =
        QObject::connect(PhotoOf(form), &TOpenPhoto::SharpShown, &form, [&](double ms) { lastRender = ms; });
    std::vector<double> zoom, zoomRender, scroll, scrollRender;
    for (int i = 0; i < runs; ++i) {
        ViewCommandsOf(form)->ActionZoomToFitExecute(0);
        QTest::qWait(20);
        QElapsedTimer t;
        t.start();
        ZoomBox(form, "100");
        zoom.push_back(WaitSharp(view, t));
        zoomRender.push_back(lastRender);
        QScrollBar* h = view->horizontalScrollBar();
        QScrollBar* v = view->verticalScrollBar();
        h->setValue(h->maximum() / 4 + (i % 2) * 50);
        v->setValue(v->maximum() / 4);
        t.start();
        WaitSharp(view, t);
        for (int step = 0; step < 3; ++step) {
            t.start();
            h->setValue(h->value() + view->viewport()->width());  // one screen to the right
            scroll.push_back(WaitSharp(view, t));
            scrollRender.push_back(lastRender);
        }
    }
    QObject::disconnect(c);
    std::printf("%-44s 100 %% command to sharp pixels: first %7.1f ms (render %7.1f ms), median %7.1f ms (render %7.1f ms)\n",
                what, zoom[0], zoomRender[0], Median(zoom), Median(zoomRender));
    std::printf("%-44s one-screen scroll at 100 %% to sharp: median %7.1f ms (render %7.1f ms)\n", what, Median(scroll),
                Median(scrollRender));
}

void MeasurePhoto(TMainForm& form, const QString& path, const char* what, int runs) {
    form.OpenPhoto(path);
    QElapsedTimer t;
    t.start();
    while (PhotoOf(form)->IsOpening() && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    WaitRendered(form);
    TImageView* view = View(form);
    view->resize(1000, 700);
    std::printf("%s: photo %d x %d, proxy %d x %d, peak memory (VmHWM) once open: %s\n", what,
                view->PhotoSize().width(), view->PhotoSize().height(), view->IEBitmap().Width(),
                view->IEBitmap().Height(), PeakMemory().c_str());
    Measure(form, (std::string(what) + ", own chain").c_str(), runs);
    std::printf("%s: peak memory (VmHWM) so far: %s\n", what, PeakMemory().c_str());
    // A straightening angle: the chain renders whole.
    ViewCommandsOf(form)->ActionZoomToFitExecute(0);
    TIEImageEffectsList& chain = EffectsChain(view->IEBitmap());
    chain.Items(slotRotate).Enabled = true;
    chain.Items(slotRotate).Rotate_Angle = 2.0;
    chain.Items(slotRotate).Rotate_AndCrop = true;
    form.PreviewUpdate().TimerFired();
    WaitRendered(form);
    Measure(form, (std::string(what) + ", straightened 2 degrees").c_str(), runs);
    std::printf("%s: peak memory (VmHWM) so far: %s\n", what, PeakMemory().c_str());
    chain.Items(slotRotate).Enabled = false;
    form.PreviewUpdate().TimerFired();
    WaitRendered(form);
}

}  // namespace

int main(int argc, char** argv) {
    IEReturnLargeBlocksToSystem();  // as the window does
    QTemporaryDir home;
    for (const char* sub : {"/config", "/data", "/cache", "/tmp"}) QDir().mkpath(home.path() + sub);
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    qputenv("BRISCA_UPDATE_SERVER", "http://127.0.0.1:9");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Brisca");
    int runs = 3;
    if (argc > 1 && QByteArray(argv[1]).toInt() > 0) runs = QByteArray(argv[1]).toInt();
    const QString data = qEnvironmentVariableIsEmpty("BRISCA_BENCH_DATA") ? "/tmp/brisca-bench-data"
                                                                            : qEnvironmentVariable("BRISCA_BENCH_DATA");
    if (!QFile::exists(data + "/jpeg24mp.jpg")) {
        std::printf("no photo set in %s (run ../shared/bench-data.sh)\n", qPrintable(data));
        return 0;
    }
    // Copies, each in a folder of its own: no sidecar lands next to the set, and no
    // neighbour is decoded ahead (its memory would count in the peak).
    const QString photos = home.path() + "/photos";
    QDir().mkpath(photos + "/jpeg");
    QDir().mkpath(photos + "/raw");
    QFile::copy(data + "/jpeg24mp.jpg", photos + "/jpeg/jpeg24mp.jpg");
    QFile::copy(data + "/IMG_5952.CR2", photos + "/raw/IMG_5952.CR2");
    TMainForm form;
    form.resize(1600, 1000);
    form.show();
    QTest::qWaitForWindowExposed(&form);
    MeasurePhoto(form, photos + "/jpeg/jpeg24mp.jpg", "24 MP JPEG", runs);
    if (QFile::exists(photos + "/raw/IMG_5952.CR2")) MeasurePhoto(form, photos + "/raw/IMG_5952.CR2", "CR2", runs);
    form.close();
    return 0;
}
