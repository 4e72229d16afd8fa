// Pixel surfaces, device contexts and the picture box's persistent image.
#include "forms/gdi.h"

#include <gtest/gtest.h>

#include "forms/controls.h"
#include "forms/gdi_testing.h"
#include "forms/headless.h"

namespace {

class GdiTest : public ::testing::Test {
protected:
    void SetUp() override { forms::setPlatform(&plat); }
    void TearDown() override { forms::setPlatform(nullptr); }
    forms::HeadlessPlatform plat;
    forms::Form form;
};

TEST_F(GdiTest, MemoryContextDrawsIntoItsBitmapAndBlitsToAPicture) {
    forms::PictureBox pic;
    pic.create(form, nullptr, "pic", {0, 0, 1905, 1905});
    pic.scale = forms::PictureBox::Scale::Pixels;
    ASSERT_EQ(pic.image().width(), 127);

    const int before = forms::gdi::liveHandles();
    const int32_t bmp = forms::CreateCompatibleBitmap(pic.hDC(), 127, 127);
    const int32_t dc = forms::CreateCompatibleDC(pic.hDC());
    ASSERT_NE(bmp, 0);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(forms::SetPixelV(dc, 3, 4, 0x00123456), 0);  // nothing selected yet
    EXPECT_EQ(forms::SelectObject(dc, bmp), 0);
    EXPECT_NE(forms::SetPixelV(dc, 3, 4, 0x00123456), 0);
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
    plat.sysColours[15] = 0x00336699;
    pic.setBackColor(static_cast<forms::Colour>(0x8000000F));
    EXPECT_EQ(forms::GetPixel(pic.hDC(), 0, 0), 0x00336699);
    EXPECT_EQ(pic.backColor(), static_cast<forms::Colour>(0x8000000F));
    pic.setBackColor(0x00010203);
    EXPECT_EQ(forms::GetPixel(pic.hDC(), 32, 20), 0x00010203);
}

TEST_F(GdiTest, BoxCoversThePixelsUpToItsRightEdgeInTwips) {
    forms::PictureBox bar;
    bar.create(form, nullptr, "bar", {0, 0, 3825, 255});
    bar.setForeColor(0x00000001);
    bar.setFillColor(0x00000002);
    bar.setBackColor(0x00000000);
    auto columns = [&] {
        int n = 0;
        while (n < bar.image().width() && bar.image().pixel(n, 8) != 0) ++n;
        return n;
    };
    const struct {
        double right;
        int columns;
    } rows[] = {{15, 1}, {7, 1}, {150, 10}, {1912, 127}, {3825, 255}, {9000, 255}, {0, 0}};
    for (const auto& row : rows) {
        bar.cls();
        bar.drawBox(0, 0, row.right, 255, false);
        EXPECT_EQ(columns(), row.columns) << row.right;
    }
    // Outlined in the fore colour, filled with the fill colour.
    bar.cls();
    bar.drawBox(0, 0, 150, 255, false);
    EXPECT_EQ(bar.image().pixel(0, 0), 1);
    EXPECT_EQ(bar.image().pixel(5, 8), 2);
    EXPECT_EQ(bar.image().pixel(9, 8), 1);
    bar.drawBox(0, 0, 150, 255, true);
    EXPECT_EQ(bar.image().pixel(5, 8), 1);
}

}  // namespace
