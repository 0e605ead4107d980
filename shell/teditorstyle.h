// TEditorStyle: the application style the editor's windows and dialogs are drawn with: the platform style, with frames it draws from pictures of its own drawn by the painter instead.
#pragma once

#include <QtWidgets/QProxyStyle>

// The platform style, except for a group box's frame: the platform's is a ratio-1 picture stretched
// over the frame (soft corners at device-pixel ratio 2); this one is drawn with the painter, sharp
// at every ratio, in the same place and in the palette's outline colour. GUI thread only.
class TEditorStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

    // Makes the application's style a TEditorStyle over the style it has now, once.
    static void install();
};
