#include "settings/shortcutsetting.h"

#include "settings/inifile.h"

#include <QCoreApplication>

namespace {

// A chord that names a real key besides its modifiers.
bool IsSingleChord(const QKeySequence& sequence)
{
    if (sequence.count() != 1)
        return false;
    switch (sequence[0].toCombined() & ~Qt::KeyboardModifierMask) {
    case 0:
    case Qt::Key_unknown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return false;
    default:
        return true;
    }
}

} // namespace

QKeySequence DefaultTranslateSelectionShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Y);
}

ShortcutSetting ReadTranslateSelectionShortcut(const IniFile& ini)
{
    const QString section = QString::fromUtf16(kShortcutsSection);
    const QString key = QString::fromUtf16(kTranslateSelectionKey);
    const auto value = ini.value(section, key);
    if (!value)
        return {DefaultTranslateSelectionShortcut(), {}};
    const QString text = value->trimmed();
    if (text.isEmpty())
        return {};
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (IsSingleChord(sequence))
        return {sequence, {}};
    const QKeySequence fallback = DefaultTranslateSelectionShortcut();
    return {fallback,
            QCoreApplication::translate("Settings", "The value “%1” of %2 in section [%3] of System.ini is not "
                                                    "one key with its modifiers (such as Ctrl+Alt+Y): the shortcut "
                                                    "%4 is used instead.")
                .arg(text, key, section, fallback.toString(QKeySequence::NativeText))};
}
