/*
 * Covers the parts of the save dialog that work without showing it: the starting record, the
 * filter list and the change of extension. Filters collect in a fixed buffer as description and
 * pattern, each ended by a NUL, and filterUsed counts the bytes taken. The NUL that closes the
 * whole list is left to the caller.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/win32only/save_file_name_dlg.h"

using win32only::CSaveFileNameDlg;

namespace {

TEST(SaveFileNameDlgTest, StartsWithItsBuffersAndFlags)
{
    CSaveFileNameDlg dialog;
    EXPECT_EQ(dialog.record.structSize, 88u);
    EXPECT_EQ(dialog.record.flags, 0x8002Eu);
    // Filter indices count from 1, as they do in OnTypeChange.
    EXPECT_EQ(dialog.record.filterIndex, 1);
    // The record points at the dialog's own buffers and holds no copies, so it is usable only
    // while the dialog lives.
    EXPECT_EQ(dialog.record.file, dialog.fileName.data());
    EXPECT_EQ(dialog.record.filter, dialog.filter.data());
    EXPECT_EQ(dialog.record.maxFile, 260u);
}

TEST(SaveFileNameDlgTest, AddFilterAppendsPairs)
{
    CSaveFileNameDlg dialog;
    // The pattern comes first in the call but second in the buffer.
    EXPECT_TRUE(dialog.AddFilter("*.bmp", "Bitmap (*.bmp)"));
    EXPECT_TRUE(dialog.AddFilter("*.jpg", "JPEG (*.jpg)"));
    static const char kPairs[] = "Bitmap (*.bmp)\0*.bmp\0JPEG (*.jpg)\0*.jpg";
    // The length is passed because a string built from the pointer alone would end at the first
    // NUL.
    const std::string expected(kPairs, sizeof kPairs); // with the last pattern's NUL
    ASSERT_EQ(dialog.filterUsed, expected.size());
    EXPECT_EQ(std::string(dialog.filter.data(), dialog.filterUsed), expected);
    EXPECT_EQ(dialog.filter[dialog.filterUsed], '\0');
}

TEST(SaveFileNameDlgTest, AddFilterStaysInsideBufferWithRoomForTheEnd)
{
    CSaveFileNameDlg dialog;
    const std::string longText(1000, 'd');
    EXPECT_TRUE(dialog.AddFilter("*.bmp", longText.c_str()));
    EXPECT_TRUE(dialog.AddFilter(longText.c_str(), "x")); // cut to what is left
    // One byte stays free for the closing NUL, and the shortened entry still ends in a NUL of its
    // own.
    EXPECT_EQ(dialog.filterUsed, CSaveFileNameDlg::kFilterSize - 1);
    EXPECT_EQ(dialog.filter[dialog.filterUsed - 1], '\0');
    // Returns true even when the buffer is full, so the result does not tell whether the filter
    // was taken.
    EXPECT_TRUE(dialog.AddFilter("*.jpg", "more")); // nothing left: nothing written
    EXPECT_EQ(dialog.filterUsed, CSaveFileNameDlg::kFilterSize - 1);
    dialog.filter[dialog.filterUsed] = '\0'; // the caller's closing NUL fits
}

TEST(SaveFileNameDlgTest, TypeChangeSwapsTheExtension)
{
    struct Case {
        const char* fileName;
        int index;
        const char* expected;
    };
    // Index 1 stands for bmp and 2 for jpg, while 3 leaves the name alone. Only the last extension
    // is swapped, a missing one is added, and the folder is dropped from the result.
    const Case cases[] = {
        {"shot.bmp", 2, "shot.jpg"},
        {"shot.jpg", 1, "shot.bmp"},
        {"C:\\Pictures\\game_20240101.bmp", 2, "game_20240101.jpg"},
        {"noextension", 2, "noextension.jpg"},
        {"my.shot.bmp", 2, "my.shot.jpg"},
        {"shot.bmp", 3, "shot.bmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSaveFileNameDlg::OnTypeChange(c.fileName, c.index), c.expected) << c.fileName << " " << c.index;
}

} // namespace
