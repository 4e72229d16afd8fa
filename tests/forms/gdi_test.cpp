// Pixel surfaces, device contexts and the picture box's persistent image.
#include "forms/gdi.h"

#include <gtest/gtest.h>

#include "forms/controls.h"
#include "forms/gdi_testing.h"
#include "forms/headless.h"

namespace {

// Checks the pixels left by drawing through handles, through a picture box and straight on a
// surface, at the edges as well as inside. A bitmap is created, selected into a memory context,
// drawn on there, copied with BitBlt to the picture's own context and read back. Picture boxes are
// sized in twips, 15 to a pixel, while pixel coordinates count from 0. The fixture installs a
// headless platform around each test, whose system colours a test can change; the surface test
// needs no platform and runs without the fixture.
class GdiTest : public ::testing::Test {
protected:
    void SetUp() override { forms::setPlatform(&plat); }
    // Runs before the members are destroyed, so the global pointer never outlives plat.
    void TearDown() override { forms::setPlatform(nullptr); }
    forms::HeadlessPlatform plat;
    forms::Form form;
};

TEST_F(GdiTest, MemoryContextDrawsIntoItsBitmapAndBlitsToAPicture) {
    forms::PictureBox pic;
    pic.create(form, nullptr, "pic", {0, 0, 1905, 1905});
    pic.scale = forms::PictureBox::Scale::Pixels;
    // 1905 / 15 = 127. The bitmap size and the edge reads below rest on this width, so the test
    // stops if it differs.
    ASSERT_EQ(pic.image().width(), 127);

    const int before = forms::gdi::liveHandles();
    const int32_t bmp = forms::CreateCompatibleBitmap(pic.hDC(), 127, 127);
    const int32_t dc = forms::CreateCompatibleDC(pic.hDC());
    ASSERT_NE(bmp, 0);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(forms::SetPixelV(dc, 3, 4, 0x00123456), 0);  // nothing selected yet
    // The 0 is no failure here: the context held no bitmap before, and the next write succeeds.
    EXPECT_EQ(forms::SelectObject(dc, bmp), 0);
    EXPECT_NE(forms::SetPixelV(dc, 3, 4, 0x00123456), 0);
    // Columns run from 0 to 126, so x = 127 is the first one outside.
    EXPECT_EQ(forms::SetPixelV(dc, 127, 0, 0x00FFFFFF), 0);
    EXPECT_EQ(forms::GetPixel(dc, 3, 4), 0x00123456);

    EXPECT_NE(forms::BitBlt(pic.hDC(), 0, 0, 127, 127, dc, 0, 0, forms::SRCCOPY), 0);
    EXPECT_EQ(forms::GetPixel(pic.hDC(), 3, 4), 0x00123456);
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {127, 0}, {0, 127}, {500, 500}})
        EXPECT_EQ(forms::GetPixel(pic.hDC(), x, y), -1) << x << "," << y;

    // The bitmap cannot go while it is selected; deleting the context first frees both.
    EXPECT_EQ(forms::DeleteObject(bmp), 0);
    EXPECT_NE(forms::DeleteDC(dc), 0);
    EXPECT_NE(forms::DeleteObject(bmp), 0);
    EXPECT_EQ(forms::gdi::liveHandles(), before);
    EXPECT_EQ(forms::GetPixel(dc, 0, 0), -1);  // stale handles read nothing
}

TEST_F(GdiTest, BackColourFillsTheImageAtOnceInTheSystemColoursValue) {
    forms::PictureBox pic;
    pic.create(form, nullptr, "pic", {0, 0, 495, 315});
    // Set before the back colour, because the fill looks up entry 15 (the 0F of 0x8000000F) at
    // once; the property itself keeps the code.
    plat.sysColours[15] = 0x00336699;
    pic.setBackColor(static_cast<forms::Colour>(0x8000000F));
    EXPECT_EQ(forms::GetPixel(pic.hDC(), 0, 0), 0x00336699);
    EXPECT_EQ(pic.backColor(), static_cast<forms::Colour>(0x8000000F));
    pic.setBackColor(0x00010203);
    // 495 x 315 twips are 33 x 21 pixels, so this is the bottom right corner.
    EXPECT_EQ(forms::GetPixel(pic.hDC(), 32, 20), 0x00010203);
}

TEST_F(GdiTest, BoxCoversThePixelsUpToItsRightEdgeInTwips) {
    forms::PictureBox bar;
    bar.create(form, nullptr, "bar", {0, 0, 3825, 255});
    // Three different values tell outline (1), fill (2) and background (0) apart.
    bar.setForeColor(0x00000001);
    bar.setFillColor(0x00000002);
    bar.setBackColor(0x00000000);
    auto columns = [&] {
        // Outline and fill both count, being nonzero; row 8 is the middle of the 17 rows.
        int n = 0;
        while (n < bar.image().width() && bar.image().pixel(n, 8) != 0) ++n;
        return n;
    };
    const struct {
        double right;
        // 7 twips still give one column, 1912 / 15 = 127.5 gives 127, and 9000 is cut off at the
        // image's 255.
        int columns;
    } rows[] = {{15, 1}, {7, 1}, {150, 10}, {1912, 127}, {3825, 255}, {9000, 255}, {0, 0}};
    for (const auto& row : rows) {
        // Without this, the columns of a wider box before would still be counted.
        bar.cls();
        bar.drawBox(0, 0, row.right, 255, false);
        EXPECT_EQ(columns(), row.columns) << row.right;
    }
    // Outlined in the fore colour, filled with the fill colour.
    bar.cls();
    bar.drawBox(0, 0, 150, 255, false);
    EXPECT_EQ(bar.image().pixel(0, 0), 1);
    EXPECT_EQ(bar.image().pixel(5, 8), 2);
    // 150 twips cover columns 0 to 9, so the right outline is in column 9.
    EXPECT_EQ(bar.image().pixel(9, 8), 1);
    bar.drawBox(0, 0, 150, 255, true);
    EXPECT_EQ(bar.image().pixel(5, 8), 1);
}

// A surface of one colour holds no pixels until a drawing changes only some of them;
// every way of reading it gives the same pixels whichever state it is in.
TEST(Surface, ReadsTheSamePixelsBeforeAndAfterItsPixelsAreMade) {
    auto same = [](const forms::Surface& s, auto expected) {
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) {
                const forms::Colour want = expected(x, y);
                // Both ways of reading must agree; data() is laid out row by row.
                if (s.pixel(x, y) != want || s.data()[y * s.width() + x] != want) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << s.pixel(x, y) << " / "
                                  << s.data()[y * s.width() + x] << ", expected " << want;
                    return;
                }
            }
    };
    forms::Surface s(5, 3, 0x00112233);
    same(s, [](int, int) { return 0x00112233; });
    s.setPixel(4, 2, 7);
    same(s, [](int x, int y) { return x == 4 && y == 2 ? 7 : 0x00112233; });
    s.fill(9);  // no pixel of the drawing before is left
    same(s, [](int, int) { return 9; });
    // Right and bottom are exclusive: only (1,1) and (2,1) change.
    s.fillRect(1, 1, 3, 2, 4);
    same(s, [](int x, int y) { return y == 1 && x >= 1 && x < 3 ? 4 : 9; });
    s.fillRect(-2, -2, 50, 50, 6);  // the whole surface, and beyond it
    same(s, [](int, int) { return 6; });
    s.fillRect(2, 0, 2, 3, 1);  // empty
    same(s, [](int, int) { return 6; });
    // Resizing keeps nothing of the old picture; every pixel takes the given colour.
    s.resize(2, 4, 3);
    EXPECT_EQ(s.width(), 2);
    same(s, [](int, int) { return 3; });
    EXPECT_EQ(s.pixel(2, 0), -1);
    s.resize(0, 4, 3);
    EXPECT_EQ(s.pixel(0, 0), -1);
    s.setPixel(0, 0, 1);  // nothing to draw on
    EXPECT_EQ(s.width(), 0);
}

// A bitmap never drawn on is black, also when it is copied.
TEST_F(GdiTest, AnUntouchedBitmapBlitsBlack) {
    forms::PictureBox pic;
    pic.create(form, nullptr, "pic", {0, 0, 150, 150});
    pic.setBackColor(0x00FFFFFF);
    const int32_t bmp = forms::CreateCompatibleBitmap(pic.hDC(), 4, 4);
    const int32_t dc = forms::CreateCompatibleDC(pic.hDC());
    forms::SelectObject(dc, bmp);
    EXPECT_EQ(forms::GetPixel(dc, 3, 3), 0);
    // The copy covers 1 to 4 in both directions, so (0,0) and (5,5) just outside stay white.
    EXPECT_NE(forms::BitBlt(pic.hDC(), 1, 1, 4, 4, dc, 0, 0, forms::SRCCOPY), 0);
    EXPECT_EQ(forms::GetPixel(pic.hDC(), 0, 0), 0x00FFFFFF);
    EXPECT_EQ(forms::GetPixel(pic.hDC(), 1, 1), 0);
    EXPECT_EQ(forms::GetPixel(pic.hDC(), 4, 4), 0);
    EXPECT_EQ(forms::GetPixel(pic.hDC(), 5, 5), 0x00FFFFFF);
    forms::DeleteDC(dc);
    forms::DeleteObject(bmp);
}

}  // namespace
