#include "QuilloToDo/Controllers/IniCoding.h"

#include <QDataStream>
#include <QtEndian>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace quillo::IniCoding {

namespace {

constexpr std::array<char, 16> kHexDigits{'0', '1', '2', '3', '4', '5', '6', '7',
                                          '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
// The escapes of a value after a backslash, besides \x (hex) and \0 to \7 (octal).
constexpr std::array<std::pair<char, char>, 11> kEscapes{{
    {'a', '\a'},
    {'b', '\b'},
    {'f', '\f'},
    {'n', '\n'},
    {'r', '\r'},
    {'t', '\t'},
    {'v', '\v'},
    {'"', '"'},
    {'?', '?'},
    {'\'', '\''},
    {'\\', '\\'},
}};

int hexValue(char16_t ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}
int octValue(char16_t ch) { return ch >= '0' && ch <= '7' ? ch - '0' : -1; }
bool isLineSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }
bool isLineSpecial(char ch) { return ch == '\n' || ch == '\r' || ch == '"' || ch == ';' || ch == '=' || ch == '\\'; }

// ---- Writing ----

// Letters, digits, "_", "-" and "." stand; "/" becomes "\"; the rest "%XX", or "%UXXXX" above Latin-1.
void appendKey(QStringView key, QByteArray& out) {
    for (const QChar character : key) {
        char16_t ch = character.unicode();
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                           ch == '_' || ch == '-' || ch == '.';
        if (ch == '/') {
            out += '\\';
        } else if (plain) {
            out += static_cast<char>(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += kHexDigits[ch / 16];
            out += kHexDigits[ch % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(ch >> shift) & 0xF];
        }
    }
}

// Binary payloads ("@ByteArray(", "@Variant(", "@DateTime(") go byte by byte, anything outside printable ASCII as
// \x; other text as UTF-8. A hex escape is never followed by a bare hex digit, which it would take
// in. Quoted when it holds ";", "," or "=" or starts or ends in a space.
void appendText(const QString& text, QByteArray& out) {
    const bool binary = text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant(")) ||
                        text.startsWith(QLatin1String("@DateTime("));
    const qsizetype start = out.size();
    bool needsQuotes = false;
    bool escapeNextHexDigit = false;
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    for (const QChar character : text) {
        const char16_t ch = character.unicode();
        if (ch == ';' || ch == ',' || ch == '=') needsQuotes = true;
        if (escapeNextHexDigit && hexValue(ch) != -1) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextHexDigit = false;
        const auto escape = std::find_if(kEscapes.begin(), kEscapes.end(), [&](const auto& entry) {
            return entry.second == ch && entry.first != '?' && entry.first != '\'';
        });
        if (ch == '\0') {
            out += "\\0";
            escapeNextHexDigit = true;
        } else if (escape != kEscapes.end()) {
            out += '\\';
            out += escape->first;
        } else if (ch <= 0x1F || (ch >= 0x7F && binary)) {
            out += "\\x" + QByteArray::number(ch, 16);
            escapeNextHexDigit = true;
        } else if (binary) {
            out += static_cast<char>(ch);
        } else {
            out += toUtf8(QStringView(&character, 1));
        }
    }
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

QString textOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<UnreadableValue>()) return value.value<UnreadableValue>().text;
    switch (value.typeId()) {
    case QMetaType::UnknownType: return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return QStringLiteral("@ByteArray(") + QLatin1String(value.toByteArray()) + QLatin1Char(')');
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = value.toString();
        if (text.contains(QChar::Null)) return QStringLiteral("@String(") + text + QLatin1Char(')');
        if (text.startsWith(QLatin1Char('@'))) text.prepend(QLatin1Char('@'));
        return text;
    }
    case QMetaType::QRect: {
        const QRect rect = value.toRect();
        return QStringLiteral("@Rect(%1 %2 %3 %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        return QStringLiteral("@Size(%1 %2)").arg(size.width()).arg(size.height());
    }
    case QMetaType::QPoint: {
        const QPoint point = value.toPoint();
        return QStringLiteral("@Point(%1 %2)").arg(point.x()).arg(point.y());
    }
    default: {
        const bool dateTime = value.typeId() == QMetaType::QDateTime;
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        stream << value;
        return QLatin1String(dateTime ? "@DateTime(" : "@Variant(") + QLatin1String(bytes) + QLatin1Char(')');
    }
    }
}

void appendValue(const QVariant& value, QByteArray& out) {
    // A one-element list written as a list would read back as its element.
    const bool asList = value.typeId() == QMetaType::QStringList ||
                        (value.typeId() == QMetaType::QVariantList && value.toList().size() != 1);
    if (!asList) {
        appendText(textOf(value), out);
        return;
    }
    const QVariantList elements = value.toList();
    if (elements.isEmpty()) out += "@Invalid()";  // an empty list, told from a list of one empty text
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i != 0) out += ", ";
        appendText(textOf(elements[i]), out);
    }
}

// ---- Reading ----

struct Line {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;  // the first "=" outside quotes, in `text`
};

// The next line from `position`: leading space skipped, a ";" line skipped whole, a line break in
// quotes or after a backslash taken into the line, a ";" outside quotes ending it. False at the end.
bool nextLine(QByteArrayView text, qsizetype& position, Line& line) {
    const qsizetype size = text.size();
    bool inQuotes = false;
    line.equals = -1;
    qsizetype start = position;
    while (start < size && isLineSpace(text[start])) ++start;
    qsizetype i = start;
    while (i < size) {
        const char ch = text[i++];
        if (!isLineSpecial(ch)) continue;
        if (ch == '=') {
            if (!inQuotes && line.equals == -1) line.equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char escaped = text[i++];
                if (i < size && ((escaped == '\n' && text[i] == '\r') || (escaped == '\r' && text[i] == '\n'))) ++i;
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (i == start + 1) {  // ';' opening the line
            while (i < size && text[i] != '\n' && text[i] != '\r') ++i;
            while (i < size && isLineSpace(text[i])) ++i;
            start = i;
        } else if (!inQuotes) {
            --i;
            break;
        }
    }
    position = i;
    line.start = start;
    line.length = i - start;
    return line.length > 0;
}

// The inverse of appendKey(), on the key read as UTF-8; a "%" without digits after it stands for itself.
QString keyOf(QByteArrayView bytes) {
    const QString key = QString::fromUtf8(bytes);
    QString result;
    qsizetype i = 0;
    while (i < key.size()) {
        const QChar ch = key[i];
        if (ch == QLatin1Char('\\')) {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != QLatin1Char('%') || i == key.size() - 1) {
            result += ch;
            ++i;
            continue;
        }
        const bool wide = key[i + 1] == QLatin1Char('U');
        const qsizetype first = wide ? i + 2 : i + 1;
        const qsizetype digits = wide ? 4 : 2;
        bool ok = first + digits <= key.size();
        const ushort code = ok ? key.mid(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

void chopTrailingSpaces(QString& text, qsizetype limit) {
    while (text.size() > limit && (text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\t'))) text.chop(1);
}

// The text after "=": one text, or a list when a comma outside quotes separates elements (true, in
// `list`). Spaces around unquoted elements do not count; escapes as appendText() writes them, and
// the C ones besides.
bool unescapeValue(QByteArrayView value, QString& text, QStringList& list) {
    enum class State { skipSpaces, normal, hexEscape, octEscape };
    const qsizetype size = value.size();
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;  // the current element had quotes: its trailing spaces stay
    bool chopAtEnd = true;
    char16_t escaped = 0;
    qsizetype chopLimit = 0;  // trailing spaces before this were written as escapes and stay
    qsizetype i = 0;
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    State state = State::skipSpaces;
    while (true) {
        if (state == State::skipSpaces) {
            while (i < size && (value[i] == ' ' || value[i] == '\t')) ++i;
            state = State::normal;
            chopLimit = text.size();
        }
        if (state == State::hexEscape || state == State::octEscape) {
            const bool hex = state == State::hexEscape;
            const int digit = i < size ? (hex ? hexValue(value[i]) : octValue(value[i])) : -1;
            if (digit != -1) {
                escaped = static_cast<char16_t>((escaped << (hex ? 4 : 3)) + digit);
                ++i;
                continue;
            }
            text += QChar(escaped);
            if (i >= size) {
                chopAtEnd = false;
                break;
            }
            state = State::normal;
            chopLimit = text.size();
            continue;
        }
        if (i >= size) break;
        const char ch = value[i];
        if (ch == '\\') {
            if (++i >= size) {
                chopAtEnd = false;
                break;
            }
            const char code = value[i++];
            const auto simple =
                std::find_if(kEscapes.begin(), kEscapes.end(), [&](const auto& entry) { return entry.first == code; });
            if (simple != kEscapes.end()) {
                text += QLatin1Char(simple->second);
                chopLimit = text.size();
                continue;
            }
            if (code == 'x') {
                escaped = 0;
                if (i >= size) {
                    chopAtEnd = false;
                    break;
                }
                if (hexValue(value[i]) != -1) {
                    state = State::hexEscape;
                    continue;
                }
            } else if (octValue(code) != -1) {
                escaped = static_cast<char16_t>(octValue(code));
                state = State::octEscape;
                continue;
            } else if ((code == '\n' || code == '\r') && i < size) {
                // A line continued after the backslash: the line break is no part of the value.
                const char next = value[i];
                if ((next == '\n' || next == '\r') && next != code) ++i;
            }
            chopLimit = text.size();
        } else if (ch == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) state = State::skipSpaces;
        } else if (ch == ',' && !inQuotes) {
            if (!quoted) chopTrailingSpaces(text, chopLimit);
            isList = true;
            list.append(text);
            text.clear();
            quoted = false;
            ++i;
            state = State::skipSpaces;
        } else {
            qsizetype end = i + 1;
            while (end < size && value[end] != '\\' && value[end] != '"' && value[end] != ',') ++end;
            text += fromUtf8(value.sliced(i, end - i));
            i = end;
        }
    }
    if (chopAtEnd && !quoted) chopTrailingSpaces(text, chopLimit);
    if (isList) list.append(text);
    return isList;
}

// The arguments of "@Rect(1 2 3 4)" and its kind; `open` is the index of "(". Every space and every
// ")" ends one, so a text with a ")" inside has too many.
QStringList argumentsOf(const QString& text, qsizetype open) {
    QStringList arguments;
    QString argument;
    for (const QChar ch : QStringView(text).sliced(open + 1)) {
        if (ch == QLatin1Char(')') || ch == QLatin1Char(' ')) {
            arguments.append(std::exchange(argument, QString()));
        } else {
            argument.append(ch);
        }
    }
    return arguments;
}

// Whether a typed value's stream (QDataStream::Qt_4_0) is one of the kinds the settings hold and claims
// no more than its bytes carry. Qt sizes its containers by the counts a stream claims: a count of
// billions in a damaged file would have it allocate gigabytes before it finds the bytes missing.
class PayloadCheck {
public:
    explicit PayloadCheck(QByteArrayView bytes) : bytes_(bytes) {}

    bool isWhole() { return variant(0) && at_ == bytes_.size(); }

private:
    static constexpr int kDeepest = 32;
    static constexpr quint32 kNull = 0xffffffff;

    bool number(quint32& value) {
        if (bytes_.size() - at_ < 4) return false;
        value = qFromBigEndian<quint32>(bytes_.data() + at_);
        at_ += 4;
        return true;
    }
    bool skip(qint64 count) {
        if (count > bytes_.size() - at_) return false;
        at_ += count;
        return true;
    }
    // Each element takes at least `smallest` bytes: a count that cannot fit what is left is a lie.
    bool count(quint32& value, int smallest) { return number(value) && value <= (bytes_.size() - at_) / smallest; }
    bool bytes(bool utf16) {
        quint32 length = 0;
        if (!number(length)) return false;
        return length == kNull || ((!utf16 || length % 2 == 0) && skip(length));
    }
    bool variant(int depth) {
        quint32 type = 0;
        if (depth > kDeepest || !number(type)) return false;
        quint32 n = 0;
        switch (type) {
        case QMetaType::UnknownType:  // followed by a null text in this stream version
        case QMetaType::QString: return bytes(true);
        case QMetaType::QByteArray: return bytes(false);
        case QMetaType::Bool: return skip(1);
        case QMetaType::Int:
        case QMetaType::UInt: return skip(4);
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double: return skip(8);
        case QMetaType::QStringList:
            if (!count(n, 4)) return false;
            while (n-- > 0)
                if (!bytes(true)) return false;
            return true;
        case QMetaType::QVariantList:
            if (!count(n, 4)) return false;
            while (n-- > 0)
                if (!variant(depth + 1)) return false;
            return true;
        case QMetaType::QVariantMap:
            if (!count(n, 8)) return false;
            while (n-- > 0)
                if (!bytes(true) || !variant(depth + 1)) return false;
            return true;
        default: return false;
        }
    }

    QByteArrayView bytes_;
    qsizetype at_ = 0;
};

QVariant variantOf(const QString& text) {
    if (!text.startsWith(QLatin1Char('@'))) return text;
    if (text.endsWith(QLatin1Char(')'))) {
        if (text.startsWith(QLatin1String("@String("))) return QStringView(text).sliced(8).chopped(1).toString();
        if (text == QLatin1String("@Invalid()")) return {};
        std::optional<QVariant> typed;
        const bool dateTime = text.startsWith(QLatin1String("@DateTime("));
        if (text.startsWith(QLatin1String("@ByteArray("))) {
            typed = QStringView(text).sliced(11).chopped(1).toLatin1();
        } else if (dateTime || text.startsWith(QLatin1String("@Variant("))) {
            QByteArray bytes = QStringView(text).sliced(dateTime ? 10 : 9).toLatin1();
            // Without the closing parenthesis.
            if (!dateTime && !PayloadCheck(QByteArrayView(bytes).chopped(1)).isWhole())
                return QVariant::fromValue(UnreadableValue{text});
            QDataStream stream(&bytes, QIODevice::ReadOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            typed.emplace();
            stream >> *typed;
        } else if (text.startsWith(QLatin1String("@Rect("))) {
            const QStringList a = argumentsOf(text, 5);
            if (a.size() == 4) typed = QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
        } else if (text.startsWith(QLatin1String("@Size("))) {
            const QStringList a = argumentsOf(text, 5);
            if (a.size() == 2) typed = QSize(a[0].toInt(), a[1].toInt());
        } else if (text.startsWith(QLatin1String("@Point("))) {
            const QStringList a = argumentsOf(text, 6);
            if (a.size() == 2) typed = QPoint(a[0].toInt(), a[1].toInt());
        }
        // What would be written back otherwise was not read whole.
        if (typed) return textOf(*typed) == text ? *typed : QVariant::fromValue(UnreadableValue{text});
    }
    if (text.startsWith(QLatin1String("@@"))) return text.mid(1);
    return text;
}

// A list of plain texts reads as a QStringList; one with a typed element as a QVariantList.
QVariant listOf(const QStringList& elements) {
    QStringList texts = elements;
    for (QString& text : texts) {
        if (!text.startsWith(QLatin1Char('@'))) continue;
        if (!text.startsWith(QLatin1String("@@"))) {
            QVariantList values;
            values.reserve(elements.size());
            for (const QString& element : elements) values.append(variantOf(element));
            return values;
        }
        text.remove(0, 1);
    }
    return texts;
}

// The group a section header names: "" for "[General]", else the name and "/".
QString groupOf(QByteArrayView header) {
    const qsizetype close = header.indexOf(']');
    const QByteArrayView name = header.first(close < 0 ? header.size() : close).sliced(1).trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0) return {};
    if (name.compare("%general", Qt::CaseInsensitive) == 0) return QLatin1String(name.sliced(1)) + QLatin1Char('/');
    return keyOf(name) + QLatin1Char('/');
}

}  // namespace

QByteArray encode(const QSettings::SettingsMap& values) {
    QMap<QString, QByteArray> sections;  // by name; "" holds the keys without a group
    for (auto entry = values.begin(); entry != values.end(); ++entry) {
        // A key that starts with "/" (only a damaged file has one) stays whole, as it was read.
        const qsizetype slash = entry.key().indexOf(QLatin1Char('/'));
        const QString section = slash <= 0 ? QString() : entry.key().left(slash);
        QByteArray& lines = sections[section];
        appendKey(slash <= 0 ? QStringView(entry.key()) : QStringView(entry.key()).sliced(slash + 1), lines);
        lines += '=';
        appendValue(entry.value(), lines);
        lines += '\n';
    }
    QByteArray text;
    for (auto section = sections.begin(); section != sections.end(); ++section) {
        if (section != sections.begin()) text += '\n';
        QByteArray name;
        appendKey(section.key(), name);
        if (name.isEmpty()) {
            text += "[General]";
        } else if (name.compare("general", Qt::CaseInsensitive) == 0) {
            text += "[%" + name + ']';  // a group named so, not the keys without a group
        } else {
            text += '[' + name + ']';
        }
        text += '\n' + section.value();
    }
    return text;
}

QSettings::SettingsMap decode(QByteArrayView text) {
    if (text.startsWith("\xef\xbb\xbf")) text = text.sliced(3);  // a UTF-8 byte order mark
    QSettings::SettingsMap values;
    QString group;
    qsizetype position = 0;
    Line line;
    while (nextLine(text, position, line)) {
        const QByteArrayView content = text.sliced(line.start, line.length);
        if (content.startsWith('[')) {
            group = groupOf(content);
            continue;
        }
        if (line.equals < 0) continue;
        const qsizetype equals = line.equals - line.start;
        QString single;
        QStringList list;
        const bool isList = unescapeValue(content.sliced(equals + 1), single, list);
        values.insert(group + keyOf(content.first(equals).trimmed()), isList ? listOf(list) : variantOf(single));
    }
    return values;
}

}  // namespace quillo::IniCoding
