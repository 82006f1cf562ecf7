// Reading printed pages back: a picture that keeps its colours through the
// JPEG compression Qt's PDFs use, and pages rendered and described by poppler.
#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/bitmap.h"

namespace quorvane::testing {

// Flat 16 x 16 blocks, each of its own colour, none white: JPEG keeps them
// nearly exact, and a shift, a scale or a turn of the picture shows.
inline Bitmap Blocks(int width, int height) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int column = x / 16;
            const int row = y / 16;
            bitmap.SetPixel(x, y, RGB(column * 40 % 256, row * 60 % 256, (column + 1) * (row + 1) * 25 % 256));
        }
    return bitmap;
}

// A poppler tool's standard output; empty when it fails.
inline QString Poppler(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The value of one line of pdfinfo's description ("Pages", "Page size").
inline std::string PdfInfo(const std::string& pdf, const QString& field) {
    for (const QString& line : Poppler("pdfinfo", {QString::fromStdString(pdf)}).split('\n'))
        if (line.startsWith(field + ":")) return line.mid(field.size() + 1).trimmed().toStdString();
    return {};
}

// The PDF's first page at the given resolution; a null image when poppler
// cannot render it.
inline QImage RenderPdf(const std::string& pdf, int dotsPerInch) {
    const QString prefix = QString::fromStdString(pdf) + "-" + QString::number(dotsPerInch);
    Poppler("pdftoppm", {"-r", QString::number(dotsPerInch), "-singlefile", QString::fromStdString(pdf), prefix});
    return QImage(prefix + ".ppm");
}

// How a rendered page holds a Blocks picture printed at its top-left corner
// with each pixel on 3 x 3 dots. Where two blocks meet, the JPEG in the PDF
// (its smoothed colour planes) and the renderer (it smooths enlargements
// below four times) blend them, so colours are compared on the dots of pixels
// two or more pixels inside their block. The renderer paints one more dot
// right of and below a picture; further out every dot must be white.
struct PrintedPicture {
    int worstChannelError = 0;  // on the compared dots
    int strayDots = 0;          // not white, outside the picture
    QPoint firstStray;
    bool reachesItsCorners = false;  // no dot of paper shows at the picture's four corners
};

inline PrintedPicture ReadPrintedPicture(const QImage& renderedPage, const Bitmap& picture) {
    const QImage page = renderedPage.convertToFormat(QImage::Format_RGB32);
    const int width = 3 * picture.Width();
    const int height = 3 * picture.Height();
    const auto insideBlock = [](int pixel) { return pixel % 16 >= 2 && pixel % 16 <= 13; };
    PrintedPicture result;
    for (int y = 0; y < page.height(); ++y) {
        const QRgb* dots = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            if (x > width || y > height) {
                if (dots[x] != qRgb(255, 255, 255) && result.strayDots++ == 0) result.firstStray = QPoint(x, y);
            } else if (x < width && y < height && insideBlock(x / 3) && insideBlock(y / 3)) {
                const TColor pixel = picture.Pixel(x / 3, y / 3);
                result.worstChannelError =
                    std::max({result.worstChannelError, std::abs(qRed(dots[x]) - int(pixel & 255)),
                              std::abs(qGreen(dots[x]) - int(pixel >> 8 & 255)),
                              std::abs(qBlue(dots[x]) - int(pixel >> 16 & 255))});
            }
        }
    }
    result.reachesItsCorners = page.width() >= width && page.height() >= height;
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(width - 1, 0), QPoint(0, height - 1), QPoint(width - 1, height - 1)})
        result.reachesItsCorners = result.reachesItsCorners && page.pixel(corner) != qRgb(255, 255, 255);
    return result;
}

}  // namespace quorvane::testing
