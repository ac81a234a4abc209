#pragma once

#include <QProxyStyle>

// Password boxes show "*" for each character, as the service's users know them.
class StarPasswordStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // One shared instance (styles are not owned by the widgets that use them).
    static StarPasswordStyle *instance()
    {
        static auto *style = new StarPasswordStyle;
        return style;
    }
};
