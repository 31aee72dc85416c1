// The RTF reader and writer under libFuzzer: scripts/fuzz-rtf builds this with clang and runs
// it. Each input is opened as the letter editor opens a file, laid out, written, and read
// again; the reading must stay within its input's size, and what the writer gives must read
// back to the same text and write to the same bytes.
//
// With KEYSTEAD_RTF_SEEDS=DIR set it runs no input: it adds to DIR the writer's RTF of every
// file there and of a document with every attribute the editor sets, and ends.

#include "letters/Rtf.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_rtf: %s\n", what);
    std::abort();
}

QString blocksText(const QTextDocument& doc)
{
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    return blocks.join(u'\n');
}

// A letter with everything the editor can set.
void buildRich(QTextDocument& doc)
{
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Arial")});
    plain.setFontPointSize(11);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat other = plain;
    other.setFontFamilies({QStringLiteral("Times New Roman")});
    other.setFontItalic(true);
    other.setFontUnderline(true);
    other.setFontPointSize(14);
    other.setForeground(QColor(200, 0, 0));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    c.insertText(QStringLiteral("Lease for <<Tenant fullname>>"), bold);
    QTextBlockFormat indented;
    indented.setTextIndent(24);
    indented.setLeftMargin(48);
    indented.setRightMargin(12);
    indented.setAlignment(Qt::AlignJustify);
    indented.setTabPositions({QTextOption::Tab(96, QTextOption::RightTab)});
    c.insertBlock(indented, plain);
    c.insertText(QStringLiteral("Rent:\t<<Rent>> {due} \\ Müller € Łódź 😀 no\u00A0break"), plain);
    c.insertText(QStringLiteral(" big"), other);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right, plain);
    c.insertText(QStringLiteral("first item"), plain);
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    QTextList* list = c.createList(bullets);
    c.insertBlock(right, plain);
    c.insertText(QStringLiteral("second item"), plain);
    list->add(c.block());
    c.insertBlock(QTextBlockFormat(), plain);
    c.insertText(QStringLiteral("numbered"), plain);
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    c.createList(numbers);
    c.insertBlock(QTextBlockFormat(), plain);
}

void writeSeeds(const QString& path)
{
    const QDir dir(path);
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile in(dir.filePath(name));
        if (!in.open(QIODevice::ReadOnly))
            continue;
        QTextDocument doc;
        Rtf::load(in.readAll(), &doc);
        QFile out(dir.filePath(name + QStringLiteral(".written")));
        if (out.open(QIODevice::WriteOnly))
            out.write(Rtf::write(doc));
    }
    QTextDocument rich;
    buildRich(rich);
    QFile out(dir.filePath(QStringLiteral("rich.written")));
    if (out.open(QIODevice::WriteOnly))
        out.write(Rtf::write(rich));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Font warnings about the names inputs make up would drown the fuzzer's own output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static QGuiApplication app(*argc, *argv);
    const QByteArray seeds = qgetenv("KEYSTEAD_RTF_SEEDS");
    if (!seeds.isEmpty()) {
        writeSeeds(QString::fromLocal8Bit(seeds));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    // A small output limit, so that inputs of a few kilobytes reach it.
    Rtf::Limits limits;
    limits.maxCharacters = 3000;
    QTextDocument doc;
    Rtf::load(input, &doc, nullptr, limits);
    if (doc.characterCount() > qsizetype(size) + 1)
        fail("the document is larger than its input");
    // Laid out as the editor shows it and printing pages it.
    doc.setTextWidth(600);
    (void)doc.size();

    const QByteArray rtf = Rtf::write(doc);
    for (const char c : rtf) {
        if (uchar(c) >= 0x80)
            fail("the writer gave a byte above 7 bits");
    }
    QTextDocument again;
    if (!Rtf::read(rtf, &again, nullptr, limits))
        fail("the writer's RTF did not read back");
    if (blocksText(again) != blocksText(doc))
        fail("the text changed in a round trip");
    if (Rtf::write(again) != rtf)
        fail("the format changed in a round trip");
    return 0;
}
