// Time from Next to the first rendered preview in the real window (offscreen), for a
// folder of 24 MP JPEGs and for the CR2, with the next photo already decoded ahead
// and without; then the preview re-render times with all twelve slots on (as the render
// worker reports them with the picture) and the delay the debounce settles to.
// Prints figures; asserts nothing.
//
// Runs in a temporary HOME so that no sidecar of the user's is touched.
// usage: bench_gui_next [runs]   (photos from $BRISCA_BENCH_DATA, default /tmp/brisca-bench-data)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "gui/app/mainform.h"
#include "engine/effects/effectslist.h"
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

bool WaitOpened(TMainForm& form, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (PhotoOf(form)->IsOpening() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !PhotoOf(form)->IsOpening();
}

// Next, until the new photo is rendered and the view has painted it.
double TimeNext(TMainForm& form) {
    QElapsedTimer t;
    t.start();
    ButtonOf(form, "btNext_")->click();
    WaitOpened(form);
    View(form)->viewport()->repaint();
    return t.nsecsElapsed() / 1e6;
}

void MeasureFolder(TMainForm& form, const QString& folder, int count, int runs, const char* what) {
    Tree(form)->SetFolder(folder);
    while (Strip(form)->ImageCount() != count) QCoreApplication::processEvents();
    Strip(form)->SetSelectedIndex(0);
    WaitOpened(form);
    std::vector<double> warm, cold;
    for (int i = 0; i + 1 < count && int(warm.size() + cold.size()) < 2 * runs; ++i) {
        const QString next = Strip(form)->ImageFileName(Strip(form)->SelectedIndex() + 1);
        const bool ahead = i % 2 == 0;
        if (ahead) {
            while (!PhotoOf(form)->Decoder().Ready(next)) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        } else {
            PhotoOf(form)->Decoder().WaitForIdle();
            QCoreApplication::processEvents();
            PhotoOf(form)->Decoder().Forget(next);
        }
        const double ms = TimeNext(form);
        (ahead ? warm : cold).push_back(ms);
    }
    std::printf("%-34s Next -> first rendered preview: decoded ahead median %7.1f ms (n=%zu), not decoded median %7.1f ms (n=%zu)\n",
                what, Median(warm), warm.size(), Median(cold), cold.size());
    for (double v : warm) std::printf("    ahead %.1f\n", v);
    for (double v : cold) std::printf("    cold  %.1f\n", v);
}

// Every slot on, with values a photographer might use.
void AllSlotsOn(TIEImageEffectsList& chain) {
    for (int i = 0; i < chain.Count(); ++i) chain.Items(i).Enabled = true;
    chain.Items(0).AutoEnhance_Method = 0;
    chain.Items(1).Rotate_Angle = 90;
    chain.Items(2).BrightnessContrastExposure_Contrast = 15;
    chain.Items(2).BrightnessContrastExposure_Shadows = 20;
    chain.Items(3).Levels_Shadow_ = 10;
    chain.Items(3).Levels_Highlight = 240;
    chain.Items(4).TempTintSat_Temp = 12;
    chain.Items(4).TempTintSat_Sat = 10;
    chain.Items(5).RGB_R_ = 8;
    chain.Items(6).HSL_H_ = 10;
    chain.Items(6).HSL_MinHue = 335;
    chain.Items(6).HSL_MaxHue = 25;
    chain.Items(7).ColorCurve_CurvePoints = "0,0,64,50,192,205,255,255";
    chain.Items(8).HSL_Col_Enabled = true;
    chain.Items(9).OtherEffect_Method = 23;
    chain.Items(9).EfValue1 = 20;
    chain.Items(10).Rotate_Angle = 2.5;
    chain.Items(10).Rotate_AndCrop = true;
    chain.Items(11).Crop_Left = 100;
    chain.Items(11).Crop_Top = 80;
    chain.Items(11).Crop_Right = 120;
    chain.Items(11).Crop_Bottom = 60;
}

void MeasureRenders(TMainForm& form, const char* what) {
    TIEImageEffectsList& chain = EffectsChain(View(form)->IEBitmap());
    AllSlotsOn(chain);
    // The render runs on the worker: its own time comes with the picture it shows.
    double lastFullMs = -1;
    const QMetaObject::Connection shown = QObject::connect(
        PhotoOf(form), &TOpenPhoto::PreviewShown, &form, [&](quint64, bool reduced, double ms) {
            if (!reduced) lastFullMs = ms;
        });
    std::vector<double> times;
    for (int i = 0; i < 8; ++i) {
        // A slot's value changes as a slider would change it, then the debounce commits.
        chain.Items(2).BrightnessContrastExposure_Exposure = 10 + i;
        lastFullMs = -1;
        form.PreviewUpdate().TimerFired();
        QElapsedTimer t;
        t.start();
        while (lastFullMs < 0 && t.elapsed() < 5000) QTest::qWait(1);
        if (lastFullMs >= 0) times.push_back(lastFullMs);
    }
    QObject::disconnect(shown);
    std::printf("%-34s render with all twelve slots on: median %7.1f ms (on the worker, n=%d), settled delay %d ms\n",
                what, Median(times), int(times.size()), form.PreviewUpdate().Interval());
}

}  // namespace

int main(int argc, char** argv) {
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
    int runs = 4;
    if (argc > 1 && QByteArray(argv[1]).toInt() > 0) runs = QByteArray(argv[1]).toInt();
    const QString data = qEnvironmentVariableIsEmpty("BRISCA_BENCH_DATA") ? "/tmp/brisca-bench-data"
                                                                            : qEnvironmentVariable("BRISCA_BENCH_DATA");
    if (!QFile::exists(data + "/jpeg24mp.jpg")) {
        std::printf("no photo set in %s (run ../shared/bench-data.sh)\n", qPrintable(data));
        return 0;
    }
    // The same photo many times: copies differ by their last byte so that each has its own key.
    const QString jpegs = home.path() + "/jpeg24";
    QDir().mkpath(jpegs);
    const int count = 2 * runs + 2;
    for (int i = 0; i < count; ++i) {
        const QString to = QString("%1/%2.jpg").arg(jpegs).arg(i, 2, 10, QChar('0'));
        QFile::copy(data + "/jpeg24mp.jpg", to);
        QFile f(to);
        f.open(QIODevice::Append);
        f.write(QByteArray(1, char(i)));
    }
    const QString raws = home.path() + "/cr2";
    QDir().mkpath(raws);
    for (int i = 0; i < count; ++i) {
        const QString to = QString("%1/%2.CR2").arg(raws).arg(i, 2, 10, QChar('0'));
        QFile::copy(data + "/IMG_5952.CR2", to);
        QFile f(to);
        f.open(QIODevice::Append);
        f.write(QByteArray(1, char(i)));
    }

    TMainForm form;
    form.resize(1600, 1000);
    form.show();
    QTest::qWaitForWindowExposed(&form);
    MeasureFolder(form, jpegs, count, runs, "24 MP JPEG (6000 x 4000)");
    MeasureRenders(form, "24 MP JPEG (6000 x 4000)");
    MeasureFolder(form, raws, count, runs, "CR2 (3504 x 2336 sensor)");
    MeasureRenders(form, "CR2 (3504 x 2336 sensor)");
    form.close();
    return 0;
}
