// SPDX-License-Identifier: GPL-3.0-or-later
#include "appkit/Pictures.h"
#include "controls/QZGraphics.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Accessor = QImage (*)();

// One shipped picture: its accessor, its file name, and its width. The stored image is twice as
// tall as it is wide, with the image above the mask.
struct Picture {
    Accessor accessor;
    const char* file;
    int size;
};

// Five of the pictures are 32 wide; the application picture, iconPic, is 128.
const Picture kPictures[] = {
    {Pictures::InfoIcon, "infoIcon.pct", 32},     {Pictures::labelsIcon, "labelsIcon.pct", 32},
    {Pictures::removeIcon, "removeIcon.pct", 32}, {Pictures::iconPic, "iconPic.pct", 128},
    {Pictures::newItemPic, "newItemPic.pct", 32}, {Pictures::printPic, "printPic.pct", 32},
};

class PicturesTest : public ::testing::Test {
protected:
    // Loaded pictures are kept, so every test starts and ends by forgetting them. That way no test
    // sees another test's loads.
    void SetUp() override { Pictures::ForgetLoadedPictures(); }
    void TearDown() override
    {
        // Clears the folder override so later tests use the shipped folder again.
        Pictures::SetResourcesFolderOverride(QString());
        Pictures::ForgetLoadedPictures();
    }
};

// The pictures that ship: image over mask, each a masked picture with both opaque and
// clear pixels once split.
TEST_F(PicturesTest, ShippedPicturesLoadAsImageOverMask)
{
    ASSERT_FALSE(Pictures::ResourcesFolder().isEmpty());
    for (const Picture& p : kPictures) {
        const QImage source = p.accessor();
        ASSERT_FALSE(source.isNull()) << p.file;
        // A picture of width n is n by 2n: iconPic is 128x256.
        EXPECT_EQ(source.size(), QSize(p.size, 2 * p.size)) << p.file;
        const QImage masked = QZGraphics::PictureAndMask(source);
        // Splitting the picture from its mask leaves an n by n image.
        ASSERT_EQ(masked.size(), QSize(p.size, p.size)) << p.file;
        int opaque = 0, clear = 0;
        for (int y = 0; y < p.size; ++y)
            for (int x = 0; x < p.size; ++x) {
                opaque += qAlpha(masked.pixel(x, y)) == 255;
                clear += qAlpha(masked.pixel(x, y)) == 0;
            }
        // More than a fifth of the pixels must be fully opaque; for a 32-wide picture that means
        // more than 204 of its 1024.
        EXPECT_GT(opaque, p.size * p.size / 5) << p.file;
        // More than 2n pixels must be fully clear, so a mask that did nothing would fail: more
        // than 64 pixels for a 32-wide picture.
        EXPECT_GT(clear, p.size * 2) << p.file;
    }
}

TEST_F(PicturesTest, LoadedPictureIsKept)
{
    const QImage first = Pictures::InfoIcon();
    ASSERT_FALSE(first.isNull());
    // The same cacheKey means the second call returned the kept image and did not load it again.
    EXPECT_EQ(Pictures::InfoIcon().cacheKey(), first.cacheKey());
    // Kept even when the folder no longer answers.
    QTemporaryDir empty;
    Pictures::SetResourcesFolderOverride(empty.path());
    // Even when the override points at an empty folder, the kept image is still returned.
    EXPECT_EQ(Pictures::InfoIcon().cacheKey(), first.cacheKey());
}

TEST_F(PicturesTest, MissingFilesRetryAndStayIndependent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Pictures::SetResourcesFolderOverride(dir.path());
    // In an empty folder every accessor gives a null image.
    for (const Picture& p : kPictures)
        EXPECT_TRUE(p.accessor().isNull()) << p.file;

    // A file that is not a picture loads as nothing.
    QFile junk(QDir(dir.path()).filePath("printPic.pct"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("PICT? no");
    junk.close();
    // Bytes that do not form a picture also give a null image.
    EXPECT_TRUE(Pictures::printPic().isNull());

    // Once the file exists the next call loads it; the others are unaffected.
    Pictures::SetResourcesFolderOverride(QString());
    const QString shipped = QDir(Pictures::ResourcesFolder()).filePath("infoIcon.pct");
    Pictures::SetResourcesFolderOverride(dir.path());
    EXPECT_TRUE(Pictures::InfoIcon().isNull());
    // A failed load is not kept: after the file is copied in, the next call loads it, and that
    // image is then kept.
    ASSERT_TRUE(QFile::copy(shipped, QDir(dir.path()).filePath("infoIcon.pct")));
    const QImage loaded = Pictures::InfoIcon();
    EXPECT_FALSE(loaded.isNull());
    EXPECT_EQ(Pictures::InfoIcon().cacheKey(), loaded.cacheKey());
    // Pictures that are still missing stay null, whatever happened to infoIcon.
    EXPECT_TRUE(Pictures::printPic().isNull());
    EXPECT_TRUE(Pictures::labelsIcon().isNull());
}

TEST_F(PicturesTest, NoResourcesFolderGivesNoPicture)
{
    Pictures::SetResourcesFolderOverride(QStringLiteral("/nonexistent/tavlin/Resources"));
    // A folder that does not exist makes ResourcesFolder empty.
    EXPECT_TRUE(Pictures::ResourcesFolder().isEmpty());
    EXPECT_TRUE(Pictures::newItemPic().isNull());
    // A null picture passed through PictureAndMask stays null.
    EXPECT_TRUE(QZGraphics::PictureAndMask(Pictures::newItemPic()).isNull());
}

}
