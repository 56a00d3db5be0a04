/*
 * Gives each output format a small options dialog, chosen by exact extension from a fixed table.
 * Each table entry's builder adds its rows to a form, prefilled from the given TIOParams. The
 * builder returns a closure that copies the widgets' values back. EditFormatOptions runs that
 * dialog modally and calls the closure only after OK, so Cancel leaves the options untouched.
 * HasFormatOptions tells callers whether an extension has such a dialog. Each control's object
 * name is the option field it edits.
 */
#include "gui/export/formatoptionsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <functional>

#include "gui/i18n/tr.h"

namespace {

// A format's dialog: builds its rows into the form and returns what OK writes back.
using TCommit = std::function<void(TIOParams&)>;
using TBuilder = std::function<TCommit(QDialog&, QFormLayout&, const TIOParams&)>;

// Sets the object name and hands the same widget back, so creation and naming fit in one
// expression.
template <typename W>
W* Named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}

// The caption goes through Tr, while the object name stays untranslated.
QCheckBox* Check(QDialog& d, const char* name, const char* caption, bool value) {
    auto* c = Named(new QCheckBox(Tr(caption), &d), name);
    c->setChecked(value);
    return c;
}

QSpinBox* Spin(QDialog& d, const char* name, int low, int high, int value) {
    auto* s = Named(new QSpinBox(&d), name);
    // The range is set before the value because QSpinBox starts at 0 to 99. A value of 100 set
    // first would be clamped to 99.
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

QComboBox* Choice(QDialog& d, const char* name, std::initializer_list<const char*> items, int index) {
    auto* c = Named(new QComboBox(&d), name);
    // Every item text is translated. The caller's index picks the item by position, so item order
    // must match the option's numeric values.
    for (const char* item : items) c->addItem(Tr(item));
    c->setCurrentIndex(index);
    return c;
}

// A quality spin box with a slider beside it, the slider only driving the box.
QWidget* QualityRow(QDialog& d, QSpinBox* box) {
    auto* row = new QWidget(&d);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal, row);
    // The slider copies the box's range and value, so the two start out in step.
    slider->setRange(box->minimum(), box->maximum());
    slider->setValue(box->value());
    QObject::connect(slider, &QSlider::valueChanged, box, &QSpinBox::setValue);
    // Each side updates the other, and the loop ends because setValue only emits when the value
    // changes. The commit reads only the box.
    QObject::connect(box, &QSpinBox::valueChanged, slider, &QSlider::setValue);
    layout->addWidget(slider, 1);
    layout->addWidget(box);
    return row;
}

TCommit JPEGOptions(QDialog& d, QFormLayout& form, const TIOParams& p) {
    auto* quality = Spin(d, "JPEG_Quality", 1, 100, p.JPEG_Quality);
    auto* progressive = Check(d, "JPEG_Progressive", "Progressive", p.JPEG_Progressive);
    form.addRow(Tr("Quality:"), QualityRow(d, quality));
    form.addRow(QString(), progressive);
    // The closure captures the widget pointers by value. It reads them only while the dialog that
    // owns them still exists, which EditFormatOptions ensures by committing before the dialog is
    // destroyed.
    return [=](TIOParams& o) {
        o.JPEG_Quality = quality->value();
        o.JPEG_Progressive = progressive->isChecked();
    };
}

TCommit PNGOptions(QDialog& d, QFormLayout& form, const TIOParams& p) {
    auto* level = Spin(d, "PNG_Compression", 0, 9, p.PNG_Compression);
    auto* interlaced = Check(d, "PNG_Interlaced", "Interlaced", p.PNG_Interlaced);
    form.addRow(Tr("Compression level:"), level);
    form.addRow(QString(), interlaced);
    return [=](TIOParams& o) {
        o.PNG_Compression = level->value();
        o.PNG_Interlaced = interlaced->isChecked();
    };
}

TCommit TIFFOptions(QDialog& d, QFormLayout& form, const TIOParams& p) {
    // The combo index is cast straight to and from TIOTIFFCompression, so the item order stands
    // for the enum order.
    auto* compression =
        Choice(d, "TIFF_Compression", {"None", "LZW", "ZIP (Deflate)", "PackBits", "JPEG"}, int(p.TIFF_Compression));
    auto* quality = Spin(d, "TIFF_JPEGQuality", 1, 100, p.TIFF_JPEGQuality);
    QWidget* qualityRow = QualityRow(d, quality);
    // The quality row is enabled only for JPEG compression. follow runs once now for the initial
    // state, then on each change.
    auto follow = [=] { qualityRow->setEnabled(compression->currentIndex() == ioTIFF_JPEG); };
    QObject::connect(compression, &QComboBox::currentIndexChanged, &d, follow);
    follow();
    form.addRow(Tr("Compression:"), compression);
    form.addRow(Tr("JPEG quality:"), qualityRow);
    return [=](TIOParams& o) {
        o.TIFF_Compression = TIOTIFFCompression(compression->currentIndex());
        o.TIFF_JPEGQuality = quality->value();
    };
}

TCommit GIFOptions(QDialog& d, QFormLayout& form, const TIOParams& p) {
    auto* interlaced = Check(d, "GIF_Interlaced", "Interlaced", p.GIF_Interlaced);
    auto* dither = Check(d, "GIF_Dither", "Dithering (when reducing to 256 colors)", p.GIF_Dither);
    form.addRow(QString(), interlaced);
    form.addRow(QString(), dither);
    return [=](TIOParams& o) {
        o.GIF_Interlaced = interlaced->isChecked();
        o.GIF_Dither = dither->isChecked();
    };
}

TCommit BMPOptions(QDialog& d, QFormLayout& form, const TIOParams& p) {
    // As with TIFF, the index is cast to TIOBMPCompression, so "None" and "RLE" must stay in enum
    // order.
    auto* compression = Choice(d, "BMP_Compression", {"None", "RLE"}, int(p.BMP_Compression));
    form.addRow(Tr("Compression:"), compression);
    return [=](TIOParams& o) { o.BMP_Compression = TIOBMPCompression(compression->currentIndex()); };
}

TCommit PCXOptions(QDialog& d, QFormLayout& form, const TIOParams& p) {
    auto* rle = Check(d, "PCX_Compression", "Run-length compression", p.PCX_Compression);
    form.addRow(QString(), rle);
    return [=](TIOParams& o) { o.PCX_Compression = rle->isChecked(); };
}

TCommit TGAOptions(QDialog& d, QFormLayout& form, const TIOParams& p) {
    auto* rle = Check(d, "TGA_Compressed", "Run-length compression", p.TGA_Compressed);
    form.addRow(QString(), rle);
    return [=](TIOParams& o) { o.TGA_Compressed = rle->isChecked(); };
}

TCommit J2KOptions(QDialog& d, QFormLayout& form, const TIOParams& p) {
    // The rate is the written size as a share of the uncompressed size; 100 % is lossless.
    auto* rate = Named(new QDoubleSpinBox(&d), "J2000_Rate");
    rate->setRange(0.1, 100.0);
    rate->setDecimals(1);
    rate->setSuffix(" %");
    // The stored fraction is shown as a percentage and divided back on commit. 0.25 shows as 25.0
    // % and commits as 0.25.
    rate->setValue(p.J2000_Rate * 100.0);
    form.addRow(Tr("Rate:"), rate);
    return [=](TIOParams& o) { o.J2000_Rate = rate->value() / 100.0; };
}

// AVIF and HEIC share their options: quality, speed, bit depth and lossless (which
// leaves quality and bit depth without effect, so they are disabled with it).
struct THEIFFields {
    // These member pointers let one builder read and write the AVIF or HEIC fields without knowing
    // which set it was given.
    int32_t TIOParams::*quality;
    int32_t TIOParams::*speed;
    int32_t TIOParams::*bitDepth;
    bool TIOParams::*lossless;
    const char* names[4];  // the controls' object names: the fields' names
};

TCommit HEIFOptions(QDialog& d, QFormLayout& form, const TIOParams& p, const THEIFFields& f) {
    auto* quality = Spin(d, f.names[0], 0, 100, p.*f.quality);
    auto* speed = Spin(d, f.names[1], 0, 9, p.*f.speed);
    // Any stored depth above 8 shows as "10 bits" and commits back as 10. So 12 would be saved as
    // 10 after OK, and 8 or less as 8.
    auto* depth = Choice(d, f.names[2], {"8 bits", "10 bits"}, p.*f.bitDepth > 8 ? 1 : 0);
    auto* lossless = Check(d, f.names[3], "Lossless", p.*f.lossless);
    QWidget* qualityRow = QualityRow(d, quality);
    auto follow = [=] {
        qualityRow->setEnabled(!lossless->isChecked());
        depth->setEnabled(!lossless->isChecked());
    };
    // Lossless disables both the quality row and the depth. Their values are still committed
    // unchanged.
    QObject::connect(lossless, &QCheckBox::toggled, &d, follow);
    follow();
    form.addRow(Tr("Quality:"), qualityRow);
    form.addRow(Tr("Speed (0 slowest, 9 fastest):"), speed);
    form.addRow(Tr("Bit depth:"), depth);
    form.addRow(QString(), lossless);
    return [=](TIOParams& o) {
        o.*f.quality = quality->value();
        o.*f.speed = speed->value();
        o.*f.bitDepth = depth->currentIndex() == 1 ? 10 : 8;
        o.*f.lossless = lossless->isChecked();
    };
}

TCommit AVIFOptions(QDialog& d, QFormLayout& form, const TIOParams& p) {
    // The names array follows the order quality, speed, bit depth, lossless, matching names[0] to
    // names[3] in HEIFOptions.
    return HEIFOptions(d, form, p,
                       {&TIOParams::AVIF_Quality, &TIOParams::AVIF_Speed, &TIOParams::AVIF_BitDepth,
                        &TIOParams::AVIF_Lossless, {"AVIF_Quality", "AVIF_Speed", "AVIF_BitDepth", "AVIF_Lossless"}});
}

TCommit HEICOptions(QDialog& d, QFormLayout& form, const TIOParams& p) {
    return HEIFOptions(d, form, p,
                       {&TIOParams::HEIC_Quality, &TIOParams::HEIC_Speed, &TIOParams::HEIC_BitDepth,
                        &TIOParams::HEIC_Lossless, {"HEIC_Quality", "HEIC_Speed", "HEIC_BitDepth", "HEIC_Lossless"}});
}

TCommit JXLOptions(QDialog& d, QFormLayout& form, const TIOParams& p) {
    auto* quality = Spin(d, "JXL_Quality", 1, 100, p.JXL_Quality);
    auto* effort = Spin(d, "JXL_Effort", 1, 9, p.JXL_Effort);
    auto* lossless = Check(d, "JXL_Lossless", "Lossless", p.JXL_Lossless);
    QWidget* qualityRow = QualityRow(d, quality);
    // Only quality depends on lossless here. Effort stays enabled either way.
    auto follow = [=] { qualityRow->setEnabled(!lossless->isChecked()); };
    QObject::connect(lossless, &QCheckBox::toggled, &d, follow);
    follow();
    form.addRow(Tr("Quality:"), qualityRow);
    form.addRow(Tr("Effort (1 fastest, 9 smallest file):"), effort);
    form.addRow(QString(), lossless);
    return [=](TIOParams& o) {
        o.JXL_Quality = quality->value();
        o.JXL_Effort = effort->value();
        o.JXL_Lossless = lossless->isChecked();
    };
}

// Paper sizes in points; 0 x 0 is the image's own size at its resolution.
struct TPaperSize {
    const char* name;
    int width, height;
};
// Entries are matched by exact width and height, and the first row, 0 x 0, is the only one whose
// name is translated.
const TPaperSize kPaperSizes[] = {
    {"Image size", 0, 0}, {"A4", 595, 842}, {"A3", 842, 1191}, {"A5", 420, 595},
    {"Letter", 612, 792}, {"Legal", 612, 1008}, {"Tabloid", 792, 1224},
};

TCommit PDFOptions(QDialog& d, QFormLayout& form, const TIOParams& p) {
    auto* paper = Named(new QComboBox(&d), "PDF_Paper");
    int current = -1;
    for (const TPaperSize& s : kPaperSizes) {
        // Only "Image size" is translated. Paper names are kept as they are.
        const QString name = std::string_view(s.name) == "Image size" ? Tr(s.name) : QString(s.name);
        // Listed papers show their size, for example "A4 (595 x 842 pt)". The 0 x 0 row shows only
        // its name.
        paper->addItem(s.width ? QString("%1 (%2 x %3 pt)").arg(name).arg(s.width).arg(s.height) : name);
        if (s.width == p.PDF_PaperWidth && s.height == p.PDF_PaperHeight) current = paper->count() - 1;
    }
    // A stored size matching no table entry gets one extra row after the table. 500 x 700 appears
    // as "500 x 700 pt" at index 7.
    if (current < 0) {  // a size of its own, kept as it is
        paper->addItem(QString("%1 x %2 pt").arg(p.PDF_PaperWidth).arg(p.PDF_PaperHeight));
        current = paper->count() - 1;
    }
    paper->setCurrentIndex(current);
    auto* compression = Choice(d, "PDF_Compression", {"ZIP (Deflate)", "JPEG", "None"}, int(p.PDF_Compression));
    // The lambda captures by reference and is called only while this function runs.
    auto field = [&](const char* name, const std::string& value) {
        auto* e = Named(new QLineEdit(QString::fromStdString(value), &d), name);
        e->setMinimumWidth(240);
        return e;
    };
    auto* title = field("PDF_Title", p.PDF_Title);
    auto* author = field("PDF_Author", p.PDF_Author);
    auto* subject = field("PDF_Subject", p.PDF_Subject);
    auto* keywords = field("PDF_Keywords", p.PDF_Keywords);
    auto* creator = field("PDF_Creator", p.PDF_Creator);
    form.addRow(Tr("Paper size:"), paper);
    form.addRow(Tr("Compression:"), compression);
    form.addRow(Tr("Title:"), title);
    form.addRow(Tr("Author:"), author);
    form.addRow(Tr("Subject:"), subject);
    form.addRow(Tr("Keywords:"), keywords);
    form.addRow(Tr("Creator:"), creator);
    // The stored size is copied here so the commit can write it back when the extra row is chosen.
    const int ownWidth = p.PDF_PaperWidth, ownHeight = p.PDF_PaperHeight;
    return [=](TIOParams& o) {
        const int k = paper->currentIndex();
        // Indices inside the table take that paper's size. The extra row, one past the end, keeps
        // the original size.
        const bool listed = k < int(std::size(kPaperSizes));
        o.PDF_PaperWidth = listed ? kPaperSizes[k].width : ownWidth;
        o.PDF_PaperHeight = listed ? kPaperSizes[k].height : ownHeight;
        // As with the other combos, the index is cast to TIOPDFCompression, so the item order
        // stands for the enum order.
        o.PDF_Compression = TIOPDFCompression(compression->currentIndex());
        o.PDF_Title = title->text().toStdString();
        o.PDF_Author = author->text().toStdString();
        o.PDF_Subject = subject->text().toStdString();
        o.PDF_Keywords = keywords->text().toStdString();
        o.PDF_Creator = creator->text().toStdString();
    };
}

struct TFormatDialog {
    const char* extension;
    const char* objectName;
    const char* title;
    TCommit (*build)(QDialog&, QFormLayout&, const TIOParams&);
};

// One entry per extension: the key FindDialog matches, the dialog's object name, its untranslated
// title and its builder.
const TFormatDialog kDialogs[] = {
    {".jpg", "JPEGOptions", "JPEG Options", JPEGOptions},
    {".png", "PNGOptions", "PNG Options", PNGOptions},
    {".tif", "TIFFOptions", "TIFF Options", TIFFOptions},
    {".gif", "GIFOptions", "GIF Options", GIFOptions},
    {".bmp", "BMPOptions", "BMP Options", BMPOptions},
    {".pcx", "PCXOptions", "PCX Options", PCXOptions},
    {".tga", "TGAOptions", "TGA Options", TGAOptions},
    {".j2k", "J2KOptions", "JPEG 2000 Options", J2KOptions},
    {".pdf", "PDFOptions", "PDF Options", PDFOptions},
    {".avif", "AVIFOptions", "AVIF Options", AVIFOptions},
    {".heic", "HEICOptions", "HEIC Options", HEICOptions},
    {".jxl", "JXLOptions", "JPEG XL Options", JXLOptions},
};

// Matching is an exact, case-sensitive comparison against the table, so ".JPG" or "jpg" finds
// nothing.
const TFormatDialog* FindDialog(const QString& extension) {
    for (const TFormatDialog& d : kDialogs)
        if (extension == d.extension) return &d;
    return nullptr;
}

}  // namespace

// OutputExtension feeds this to decide whether the Parameters button is enabled.
bool HasFormatOptions(const QString& extension) { return FindDialog(extension) != nullptr; }

bool EditFormatOptions(QWidget* parent, const QString& extension, TIOParams& params) {
    const TFormatDialog* format = FindDialog(extension);
    // An extension with no entry opens nothing and returns false, the same result as Cancel.
    if (!format) return false;
    QDialog dialog(parent);
    dialog.setObjectName(format->objectName);
    dialog.setWindowTitle(Tr(format->title));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The builder adds its rows to the form before the form joins the layout. It reads params only
    // to prefill them.
    const TCommit commit = format->build(dialog, *form, params);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr("Cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.setMinimumWidth(340);
    // Returns false on Cancel or close without touching params. On OK the commit closure writes
    // the widgets' values before the dialog goes out of scope.
    if (dialog.exec() != QDialog::Accepted) return false;
    commit(params);
    return true;
}
