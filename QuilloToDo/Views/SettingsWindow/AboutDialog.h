#pragma once

#include <QDialog>

namespace quillo {

// "About QuilloToDo": the program's name, its version (the application's) and the legal pages'
// links; Close or Escape closes it.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace quillo
