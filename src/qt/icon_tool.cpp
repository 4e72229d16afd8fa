// Build-time tool: draws the program's SVG icon at the sizes desktops ask for and
// writes the pixels as a C++ source, so that the program shows its icon from plain
// pixel arrays: no SVG renderer and no image decoder at start-up.
// Usage: velmora_icon_tool ICON.svg OUT.cpp
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ICON.svg OUT.cpp\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    std::fprintf(out, "// Written by velmora_icon_tool from the program's SVG icon; not edited by hand.\n");
    std::fprintf(out, "#include \"qt/icon_data.h\"\n\nnamespace view {\nnamespace {\n");
    const int sizes[] = {16, 24, 32, 48, 64};
    for (int size : sizes) {
        // The same drawing as on a transparent pixmap of the raster engine.
        QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        svg.render(&p);
        p.end();
        std::fprintf(out, "constexpr unsigned int kIcon%d[] = {", size);
        for (int y = 0; y < size; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < size; ++x)
                std::fprintf(out, "%s0x%08x,", (x % 8) ? " " : "\n    ", static_cast<unsigned>(line[x]));
        }
        std::fprintf(out, "\n};\n");
    }
    std::fprintf(out, "}  // namespace\n\nconst IconImage kProgramIcon[] = {\n");
    for (int size : sizes) std::fprintf(out, "    {%d, kIcon%d},\n", size, size);
    std::fprintf(out, "};\nconst int kProgramIconCount = %d;\n\n}  // namespace view\n",
                 static_cast<int>(sizeof sizes / sizeof sizes[0]));
    return std::fclose(out) == 0 ? 0 : 1;
}
