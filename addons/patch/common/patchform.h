// NSPatch::buildPatchForm: the form skeleton of the patch windows (setup group with its buttons above the patch site).
#pragma once

#include <QtCore/QSize>
#include <QtWidgets/QFrame>

#include <span>

class QWidget;

namespace NSPatch {

struct FormButton
{
    const char *name;
    int x;
    const char *image; // combined image of three 52 × 15 frames
};

// Fills `form` (background (67, 68, 78), at least 685 × 521): a grid layout `layoutName` (margin
// 11, spacing 6) with "setupGroup" (fixed `setupSize`, picture `setupImage`, frame `shape`,
// raised) at row 1, column 1, pushed right by spacers, holding `buttons` at y 8, 52 × 15; and
// "patchSite" at row 3 over three columns, with a 1 × 1 grid layout (margin 0) for one editor, or
// with `sideBySide` a horizontal box layout (margin 0, spacing 10) for editors side by side.
// Answers "patchSite".
QFrame *buildPatchForm(QWidget *form, const char *layoutName, QSize setupSize, QFrame::Shape shape,
                       const char *setupImage, std::span<const FormButton> buttons, bool sideBySide = false);

} // namespace NSPatch
