#include "service/openccengine.h"

#include "languages/languagetable.h"
#include "service/servicetext.h"

#include <opencc/SimpleConverter.hpp>

#include <exception>
#include <string>

namespace {

// Configurations of Debian's converter data, found in its data folder by name.
const char* configOf(OpenCcConverters::Direction direction)
{
    return direction == OpenCcConverters::Direction::ToTraditionalTaiwan ? "s2twp.json" : "tw2sp.json";
}

} // namespace

OpenCcConverters::OpenCcConverters() = default;
OpenCcConverters::~OpenCcConverters() = default;

const opencc::SimpleConverter& OpenCcConverters::converter(Direction direction)
{
    Slot& slot = direction == Direction::ToTraditionalTaiwan ? m_toTraditional : m_toSimplified;
    // A load that throws leaves the flag unset: the next request tries again.
    std::call_once(slot.loaded, [&slot, direction] {
        try {
            slot.converter = std::make_unique<opencc::SimpleConverter>(configOf(direction));
        } catch (const std::exception& e) {
            throw EngineError(english("The Chinese script conversion data (%1) cannot be loaded: %2")
                                  .arg(QLatin1String(configOf(direction)), QString::fromLocal8Bit(e.what())));
        }
    });
    return *slot.converter;
}

QString OpenCcConverters::convert(Direction direction, const QString& text)
{
    const opencc::SimpleConverter& c = converter(direction);
    // The converter takes a NUL for the end of its text: the pieces between NULs go one
    // by one, and the NULs stay where they were.
    QString result;
    result.reserve(text.size());
    try {
        const QList<QStringView> pieces = QStringView(text).split(QChar(0));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                result += QChar(0);
            if (pieces[i].isEmpty())
                continue;
            const QByteArray utf8 = pieces[i].toUtf8();
            const std::string converted = c.Convert(utf8.constData(), static_cast<size_t>(utf8.size()));
            result += QString::fromUtf8(converted.data(), static_cast<qsizetype>(converted.size()));
        }
    } catch (const std::exception& e) {
        throw EngineError(english("The Chinese script conversion failed: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    return result;
}

OpenCcConverters::Script OpenCcConverters::scriptOf(const QString& text)
{
    const bool hasTraditional = convert(Direction::ToSimplified, text) != text;
    const bool hasSimplified = convert(Direction::ToTraditionalTaiwan, text) != text;
    if (hasTraditional && hasSimplified)
        return Script::Mixed;
    if (hasTraditional)
        return Script::Traditional;
    if (hasSimplified)
        return Script::Simplified;
    return Script::Neutral;
}

OpenCcEngine::OpenCcEngine(std::shared_ptr<OpenCcConverters> converters) : m_converters(std::move(converters)) {}

bool OpenCcEngine::covers(const QString& sourceCode, const QString& targetCode) const
{
    return IsChinese(sourceCode) && IsChinese(targetCode);
}

QStringList OpenCcEngine::directions() const
{
    const QStringList codes = ChineseCodes();
    QStringList directions;
    for (const QString& source : codes) {
        for (const QString& target : codes) {
            if (source != target)
                directions.append(source + u'|' + target);
        }
    }
    return directions;
}

QString OpenCcEngine::translate(const QString& text, const QString&, const QString& targetCode)
{
    return m_converters->convert(ScriptOf(targetCode) == QLocale::TraditionalHanScript
                                     ? OpenCcConverters::Direction::ToTraditionalTaiwan
                                     : OpenCcConverters::Direction::ToSimplified,
                                 text);
}
