// The label builder and the text style every text control takes from its section.
#include "ui/builders/ControlBuilders.h"
#include "ui/builders/LayoutKeys.h"
#include "ui/controls/ControlFactory.h"
#include "ui/skin/SkinReaders.h"

namespace ui {

void ApplyTextStyle(SkinControl* control, int id, std::u16string_view path) {
    // A null control is ignored, so a failed creation can be passed straight in.
    if (!control)
        return;
    const std::u16string face = ReadFontName(path, id, FontNameRule::ByOsVersion);
    const std::uint32_t color = GetSkinColor(path, id, u"FontColor");
    // The background is filled only when BackColor is present and non-empty; colour 0 given
    // explicitly still fills.
    const std::optional<std::uint32_t> back = ReadGivenColor(path, id, u"BackColor");
    control->SetFontSize(GetSkinInt(path, id, u"FontSize"));
    control->SetFontStyle(GetSkinInt(path, id, u"FontStyle"));
    control->SetTextAlign(GetSkinInt(path, id, u"FontAlign"));
    control->SetSpacing(GetSkinInt(path, id, u"charspace"), GetSkinInt(path, id, u"rowspace"));
    control->SetFontName(face);
    control->SetTextColor(color);
    if (back)
        control->FillBackground(*back);
}

SkinStatic* CreateLabel(SkinControl* parent, std::u16string_view path, int id) {
    const bool hide = GetSkinInt(path, id, u"hide") != 0;
    const int x = GetSkinInt(path, id, u"x"), y = GetSkinInt(path, id, u"y");
    const int w = GetSkinInt(path, id, u"w"), h = GetSkinInt(path, id, u"h");
    const bool centred = GetSkinInt(path, id, u"Center") != 0;
    const int textX = GetSkinInt(path, id, u"text_x"), textY = GetSkinInt(path, id, u"text_y");
    auto* label = static_cast<SkinStatic*>(CreateControl(ControlSpec{
        id, 0, kControlStatic, hide ? 0u : kStyleVisible, 0, {x, y, x + w, y + h}, parent}));
    if (!label)
        return nullptr;
    ApplyTextStyle(label, id, path);
    label->SetTextOffset(textX, textY);
    label->SetCentred(centred);
    // Labels read the lower-case "text" key, up to kLabelTextChars, where buttons read "Text".
    std::u16string text = ReadSkinString(path, id, u"text", kLabelTextChars);
    // An empty text leaves the label without a SetText call.
    if (!text.empty()) {
        // Only the first "#" breaks the line.
        if (auto hash = text.find(u'#'); hash != std::u16string::npos)
            text[hash] = u'\n';
        label->SetText(text);
    }
    return label;
}

} // namespace ui
