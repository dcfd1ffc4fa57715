#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

class QSettings;

namespace quillo {

// The window's stored settings, typed, over the application's settings file. While a key has no
// stored value (or one that cannot be read as its type) its default applies: the appearance
// values of the "claudeColors" preset, the grouping "assignee", no expanded events and no kept
// main-window frame or sidebar width.
// Every window and the settings window share one object, so a change made in one reaches the
// others at once; each property notifies only when its value really changes.
class WindowSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(double windowGlassDarkness READ windowGlassDarkness WRITE setWindowGlassDarkness NOTIFY
                   windowGlassDarknessChanged)
    Q_PROPERTY(QString baseColorHex READ baseColorHex WRITE setBaseColorHex NOTIFY baseColorHexChanged)
    Q_PROPERTY(QString sidebarColorHex READ sidebarColorHex WRITE setSidebarColorHex NOTIFY sidebarColorHexChanged)
    Q_PROPERTY(double sidebarDarknessDelta READ sidebarDarknessDelta WRITE setSidebarDarknessDelta NOTIFY
                   sidebarDarknessDeltaChanged)
    Q_PROPERTY(
        QString appearancePresetID READ appearancePresetID WRITE setAppearancePresetID NOTIFY appearancePresetIDChanged)
    Q_PROPERTY(QString listGroupingRaw READ listGroupingRaw WRITE setListGroupingRaw NOTIFY listGroupingRawChanged)
    Q_PROPERTY(QString expandedEvents READ expandedEvents WRITE setExpandedEvents NOTIFY expandedEventsChanged)
public:
    explicit WindowSettings(QSettings& settings, QObject* parent = nullptr);
    ~WindowSettings() override;

    double windowGlassDarkness() const;
    void setWindowGlassDarkness(double value);
    QString baseColorHex() const;
    void setBaseColorHex(const QString& value);
    // Empty text: the sidebar uses the base colour.
    QString sidebarColorHex() const;
    void setSidebarColorHex(const QString& value);
    double sidebarDarknessDelta() const;
    void setSidebarDarknessDelta(double value);
    QString appearancePresetID() const;
    void setAppearancePresetID(const QString& value);
    // The stored text as it stands; the main window reads any text that is no grouping as "assignee".
    QString listGroupingRaw() const;
    void setListGroupingRaw(const QString& value);
    QString expandedEvents() const;
    void setExpandedEvents(const QString& value);
    // The main window's last frame (position and size, in the screens' coordinates) and sidebar
    // width, kept across launches; absent until first kept, or unreadable. Set at every step of a
    // move, resize or drag: each notifies only its own signal, not `changed`, and is held here until
    // kPlacementSaveDelay has passed without another step, saveWindowPlacement() or this object's
    // end, so that a drag rewrites the settings file once, not at every step.
    static constexpr std::chrono::milliseconds kPlacementSaveDelay{500};
    std::optional<QRect> mainWindowFrame() const;
    void setMainWindowFrame(const QRect& frame);
    std::optional<double> sidebarWidth() const;
    void setSidebarWidth(double width);
    // Hands a frame and width held here to the settings now (the window hides, the program quits).
    void saveWindowPlacement();

Q_SIGNALS:
    void windowGlassDarknessChanged(double value);
    void baseColorHexChanged(const QString& value);
    void sidebarColorHexChanged(const QString& value);
    void sidebarDarknessDeltaChanged(double value);
    void appearancePresetIDChanged(const QString& value);
    void listGroupingRawChanged(const QString& value);
    void expandedEventsChanged(const QString& value);
    void mainWindowFrameChanged(const QRect& frame);
    void sidebarWidthChanged(double width);
    // After any of the above, with the key (WindowSettingsKey) whose value changed.
    void changed(const QString& key);

private:
    double readDouble(QLatin1String key, double fallback) const;
    QString readText(QLatin1String key, const QString& fallback) const;
    bool writeDouble(QLatin1String key, double fallback, double value);
    bool writeText(QLatin1String key, const QString& fallback, const QString& value);

    QSettings& settings_;
    // Set since the last save.
    std::optional<QRect> unsavedFrame_;
    std::optional<double> unsavedSidebarWidth_;
    QTimer placementSave_;
};

}  // namespace quillo
