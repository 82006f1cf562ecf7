// Draws an SVG picture into a square PNG with a transparent background:
//   quorvane_render_icon PICTURE.svg SIZE OUT.png
// The build makes the 48 x 48 application icon with it, through the same
// renderer that draws the picture in the About box.
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int size = argc == 4 ? std::atoi(argv[2]) : 0;
    if (size <= 0) {
        std::fprintf(stderr, "usage: quorvane_render_icon PICTURE.svg SIZE OUT.png\n");
        return 2;
    }
    QSvgRenderer picture(QString::fromLocal8Bit(argv[1]));
    if (!picture.isValid()) {
        std::fprintf(stderr, "quorvane_render_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    picture.render(&painter);
    painter.end();
    if (!icon.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "quorvane_render_icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
