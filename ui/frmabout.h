#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The About window: title, version and the project's contact fields. It is
// made anew for each About command and deletes itself when it closes; every
// way of closing it (OK, Enter, Esc, the close control) passes through done(),
// which first emits closing() so that the main window takes input again.
// Every control carries its name below as its object name.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);

    void done(int result) override;

signals:
    void closing();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *picIcon;
    QLabel *lblTitle;
    QLabel *lblVersion;
    QLineEdit *txtsite;
    QLineEdit *TxtMail;
    QLineEdit *TxtIcq;
    QPushButton *cmdOK;
};
