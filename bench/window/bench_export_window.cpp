// The export of marked photos from the window against `brisca-cli export` of the same
// photos with the same options, measured in turn in one run.
//   bench_export_window FOLDER [COUNT] [REPEATS]
// The window runs offscreen with a temporary HOME; both write JPEG at the default
// options to fresh folders. Prints each time and the ratio of the medians.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/app/mainform.h"
#include "gui/app/resources.h"
#include "gui/app/folders.h"
#include "gui/export/exportmarked.h"
#include "gui/export/folderformatdialog.h"
#include "gui/i18n/messages.h"
#include "gui/widgets/foldertree.h"
#include "gui/widgets/thumbnailstrip.h"
#include "tests/gui/windowparts.h"

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Positional arguments only; the flags that scripts/run-bench gives every program are ignored.
    std::vector<std::string> pos;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--", 0) != 0) pos.push_back(argv[i]);
    const QByteArray data = qEnvironmentVariableIsEmpty("BRISCA_BENCH_DATA") ? QByteArray("/tmp/brisca-bench-data")
                                                                              : qgetenv("BRISCA_BENCH_DATA");
    const QString source = pos.size() > 0 ? QString::fromStdString(pos[0]) : QString(data) + "/folder12mp";
    const int count = pos.size() > 1 ? std::stoi(pos[1]) : 20;
    const int repeats = pos.size() > 2 ? std::stoi(pos[2]) : 3;
    if (!QDir(source).exists()) {
        std::fprintf(stderr, "usage: bench_export_window [FOLDER [COUNT [REPEATS]]]; no folder %s\n", qPrintable(source));
        return 2;
    }

    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("BRISCA_UPDATE_SERVER", "http://127.0.0.1:9");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Brisca");
    InitBriscaResources();

    // The first COUNT photos of the folder, as links in a folder of their own.
    const QString photos = home.path() + "/photos";
    QDir().mkpath(photos);
    QStringList files = QDir(source).entryList({"*.jpg"}, QDir::Files, QDir::Name).mid(0, count);
    QStringList paths;
    for (const QString& f : files) {
        QFile::link(source + "/" + f, photos + "/" + f);
        paths << photos + "/" + f;
    }
    // The run ends for the user when its end message shows.
    QElapsedTimer t;
    double endMessage = 0;
    SetMessageBoxHook([&](QMessageBox&) {
        endMessage = t.elapsed() / 1000.0;
        return QMessageBox::Ok;
    });

    TMainForm form;
    form.show();
    Tree(form)->SetFolder(photos);
    while (Strip(form)->ImageCount() < paths.size()) QApplication::processEvents(QEventLoop::AllEvents, 50);
    // Let the strip's thumbnails load before timing, so neither side shares the cores with them.
    QElapsedTimer settle;
    settle.start();
    bool loaded = false;
    QObject::connect(Strip(form), &TFolderThumbView::EditedBadgesFound, [&] { loaded = true; });
    while (!loaded && settle.elapsed() < 120000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    for (int i = 0; i < Strip(form)->ImageCount(); ++i) Strip(form)->SetChecked(i, true);

    std::vector<double> window, cli;
    for (int r = 0; r < repeats; ++r) {
        const QString outCli = home.path() + QString("/cli%1").arg(r), outWin = home.path() + QString("/win%1").arg(r);
        QDir().mkpath(outCli);
        QDir().mkpath(outWin);

        QProcess p;
        QStringList args = {"export", "--out", outCli, "--format", "jpg", "--sidecars", SidecarFolder()};
        args += paths;
        t.start();
        p.start(BRISCA_CLI, args);
        p.waitForFinished(-1);
        cli.push_back(t.elapsed() / 1000.0);

        QTimer::singleShot(0, &form, [&] {
            TFormFolderAndFormatSelection& d = *Child<TFormFolderAndFormatSelection>(form, "FormFolderAndFormatSelection");
            d.IEFolderTree1->SetFolder(outWin);
            d.cmbImageFormats->setCurrentIndex(0);
            t.start();  // from OK to the end message
            d.Button2->click();
        });
        ActionOf(form, "ActionExportAllToFolder")->trigger();
        // The run goes on after the trigger returns; the end message stops the clock.
        while (Child<TExportMarkedPhotos>(form, "ExportMarkedPhotos")->Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        window.push_back(endMessage);
        std::printf("run %d: brisca-cli export %.2f s, window %.2f s (%d photos)\n", r + 1, cli.back(), window.back(),
                    int(paths.size()));
        std::fflush(stdout);
        for (const QString& f : files)
            if (QFile(outCli + "/" + f).size() == 0 || QFile(outWin + "/" + f).size() == 0) {
                std::fprintf(stderr, "missing output %s\n", qPrintable(f));
                return 1;
            }
    }
    std::printf("median: brisca-cli export %.2f s, window %.2f s, window / cli = %.3f\n", Median(cli), Median(window),
                Median(window) / Median(cli));
    return 0;
}
