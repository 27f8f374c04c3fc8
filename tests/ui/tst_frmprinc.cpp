// The main window and the About window, driven through their real widgets.

#include "compiler/iongenerator.h"
#include "scriptedhost.h"
#include "ui/frmabout.h"
#include "ui/frmprinc.h"
#include "ui/twips.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QTest>

class TestFrmPRinc : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startState();
    void frame();
    void controls_data();
    void controls();
    void tabOrder();
    void bodyFont();
    void headerTemplateIsKept();

    void counter_data();
    void counter();
    void counterRunsOncePerChange();
    void counterAfterCommands();

    void fieldLimits_data();
    void fieldLimits();
    void resultFieldsAreReadOnly();

    void menuTree();
    void shortcutsWorkFromTheBody_data();
    void shortcutsWorkFromTheBody();
    void accessKeys_data();
    void accessKeys();
    void nothingRunsWhileDisabled_data();
    void nothingRunsWhileDisabled();
    void quitEndsAtOnce();

    void openShowsTheFileAndKeepsLoneLineFeeds();
    void saveFailureLeavesTheWindowUsable();
    void busyStateAtTheYield_data();
    void busyStateAtTheYield();
    void closingDuringALongOpenStopsIt();

    void aboutWindow();
    void aboutClosesEveryWay_data();
    void aboutClosesEveryWay();

private:
    QAction *actionNamed(const QString &name);
    frmAbout *openAbout();

    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedDialogs m_dialogs;
    RecordingMessages m_messages;
    std::unique_ptr<FrmPRinc> m_window;
};

void TestFrmPRinc::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_dialogs = ScriptedDialogs();
    m_messages = RecordingMessages();
    m_window = std::make_unique<FrmPRinc>(&m_dialogs, &m_messages);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestFrmPRinc::cleanup()
{
    for (QWidget *about : m_window->findChildren<frmAbout *>())
        delete about;
    m_window.reset();
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

QAction *TestFrmPRinc::actionNamed(const QString &name)
{
    const QHash<QString, QAction *> actions{
        {"MnuNouveau", m_window->MnuNouveau},
        {"MunOuvrir", m_window->MunOuvrir},
        {"MnuImporter", m_window->MnuImporter},
        {"MnuEnregistrer", m_window->MnuEnregistrer},
        {"MnuEnregistrerSous", m_window->MnuEnregistrerSous},
        {"MnuQuitter", m_window->MnuQuitter},
        {"MunCompillerIon", m_window->MunCompillerIon},
        {"MunAproposde", m_window->MunAproposde},
    };
    return actions.value(name);
}

frmAbout *TestFrmPRinc::openAbout()
{
    m_window->MunAproposde->trigger();
    auto *about = m_window->findChild<frmAbout *>();
    if (about && !QTest::qWaitForWindowActive(about))
        return nullptr;
    return about;
}

void TestFrmPRinc::startState()
{
    QCOMPARE(m_window->windowTitle(), QString("Ziza Zedove viz id83(+)"));
    QCOMPARE(m_window->txtNomprog->text(), QString("Notitle"));
    QCOMPARE(m_window->TxtNomFic->text(), QString("notitle"));
    QCOMPARE(m_window->TxtCorps->toPlainText(), QString());
    // Empty, not "0", until the body first changes.
    QCOMPARE(m_window->TxtNbEcran->text(), QString());
    QCOMPARE(m_window->TxtTailleTexte->text(), QString());
    QCOMPARE(m_window->txtTailleFichier->text(), QString());
    QCOMPARE(QApplication::focusWidget(), m_window->TxtCorps);
    QCOMPARE(m_window->documentCommands().initDir(), QCoreApplication::applicationDirPath());
    QCOMPARE(m_window->programFolder(), QCoreApplication::applicationDirPath());
    QVERIFY(m_window->documentCommands().cheminFichier().isEmpty());
    QVERIFY(m_window->documentCommands().titreFichier().isEmpty());
}

void TestFrmPRinc::frame()
{
    const QSize outer = twips::size(*m_window, 5475, 5400);
    QCOMPARE(m_window->frameGeometry().size(), outer);
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize()); // fixed
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!m_window->windowIcon().pixmap(32).isNull());
    QVERIFY(!m_window->windowIcon().pixmap(16).isNull());
    const QRect screen = m_window->screen()->availableGeometry();
    QVERIFY(qAbs(m_window->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(m_window->frameGeometry().center().y() - screen.center().y()) <= 1);
}

void TestFrmPRinc::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("twipsRect");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("rightAligned");

    QTest::newRow("TxtCorps") << "TxtCorps" << "" << QRect(0, 0, 3135, 4695) << false << false;
    QTest::newRow("Label4") << "Label4" << "Name (for ion) :" << QRect(3240, 0, 2055, 255) << false << false;
    QTest::newRow("txtNomprog") << "txtNomprog" << "Notitle" << QRect(3240, 240, 2055, 285) << false << false;
    QTest::newRow("Label5") << "Label5" << "Name of the file (ti name)" << QRect(3240, 600, 2055, 255) << false << false;
    QTest::newRow("TxtNomFic") << "TxtNomFic" << "notitle" << QRect(3240, 840, 2055, 285) << false << false;
    QTest::newRow("Label1") << "Label1" << "Number of screens :" << QRect(3240, 1320, 1935, 255) << false << false;
    QTest::newRow("TxtNbEcran") << "TxtNbEcran" << "" << QRect(3240, 1560, 2055, 285) << true << true;
    QTest::newRow("Label2") << "Label2" << "size of the text:" << QRect(3240, 1920, 2055, 255) << false << false;
    QTest::newRow("TxtTailleTexte") << "TxtTailleTexte" << "" << QRect(3240, 2160, 2055, 285) << true << true;
    QTest::newRow("Label3") << "Label3" << "File's size (compile it before ):" << QRect(3240, 2520, 2055, 255) << false << false;
    QTest::newRow("txtTailleFichier") << "txtTailleFichier" << "" << QRect(3240, 2760, 2055, 285) << true << true;
}

void TestFrmPRinc::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, twipsRect);
    const QHash<QString, QWidget *> widgets{
        {"TxtCorps", m_window->TxtCorps},       {"Label1", m_window->Label1},
        {"Label2", m_window->Label2},           {"Label3", m_window->Label3},
        {"Label4", m_window->Label4},           {"Label5", m_window->Label5},
        {"txtNomprog", m_window->txtNomprog},   {"TxtNomFic", m_window->TxtNomFic},
        {"TxtNbEcran", m_window->TxtNbEcran},   {"TxtTailleTexte", m_window->TxtTailleTexte},
        {"txtTailleFichier", m_window->txtTailleFichier},
    };
    QWidget *widget = widgets.value(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(),
             twips::rect(*m_window, twipsRect.x(), twipsRect.y(), twipsRect.width(), twipsRect.height()));
    QCOMPARE(widget->parentWidget(), m_window->centralWidget()); // placed below the menu bar
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QTEST(label->text(), "text");
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    } else if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        QTEST(line->text(), "text");
        QTEST(line->isReadOnly(), "readOnly");
        QFETCH(bool, rightAligned);
        QCOMPARE(bool(line->alignment() & Qt::AlignRight), rightAligned);
    } else {
        QCOMPARE(m_window->TxtCorps->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
}

void TestFrmPRinc::tabOrder()
{
    const QList<QWidget *> expected{m_window->TxtCorps, m_window->TxtNbEcran, m_window->TxtTailleTexte,
                                    m_window->txtTailleFichier, m_window->txtNomprog, m_window->TxtNomFic,
                                    m_window->TxtCorps};
    QCOMPARE(QApplication::focusWidget(), expected.first());
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected[i]);
    }
}

void TestFrmPRinc::bodyFont()
{
    const QFontInfo font(m_window->TxtCorps->font());
    QVERIFY2(font.family() == "Courier New" || font.family() == "Liberation Mono", qPrintable(font.family()));
    QVERIFY(font.fixedPitch());
    QCOMPARE(m_window->TxtCorps->font().pointSizeF(), 9.75);
    QVERIFY(!font.bold() && !font.italic());
    // The column keeps a proportional dialog font whose captions fit their labels.
    QVERIFY(!QFontInfo(m_window->txtNomprog->font()).fixedPitch());
    for (QLabel *label : {m_window->Label1, m_window->Label2, m_window->Label3, m_window->Label4,
                          m_window->Label5})
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                 qPrintable(label->text()));
}

void TestFrmPRinc::headerTemplateIsKept()
{
    QVERIFY(!m_window->txtHead->isVisible());
    QCOMPARE(m_window->txtHead->focusPolicy(), Qt::NoFocus);
    QCOMPARE(m_window->enteteModele(), kIonHeaderTemplate);
}

void TestFrmPRinc::counter_data()
{
    QTest::addColumn<QString>("typed"); // '\r' stands for the Enter key, '\b' for Backspace
    QTest::addColumn<QString>("shown");

    QTest::newRow("one letter") << "a" << "1";
    QTest::newRow("a letter and Enter") << "a\r" << "3";
    QTest::newRow("two lines") << "ab\rcd" << "6";
    QTest::newRow("back to empty") << "x\b" << "0";
    QTest::newRow("Enter alone") << "\r" << "2";
    QTest::newRow("over a thousand, no separator") << QString(1234, u'z') << "1234";
}

void TestFrmPRinc::counter()
{
    QFETCH(QString, typed);
    QWidget *body = m_window->TxtCorps;
    for (QChar c : typed) {
        if (c == u'\r')
            QTest::keyClick(body, Qt::Key_Return);
        else if (c == u'\b')
            QTest::keyClick(body, Qt::Key_Backspace);
        else
            QTest::keyClick(body, c.toLatin1());
    }
    QTEST(m_window->TxtTailleTexte->text(), "shown");
}

void TestFrmPRinc::counterRunsOncePerChange()
{
    QSignalSpy shown(m_window->TxtTailleTexte, &QLineEdit::textChanged);
    QTest::keyClicks(m_window->TxtCorps, "abc");
    QCOMPARE(shown.size(), 3);
}

void TestFrmPRinc::counterAfterCommands()
{
    // A file of three lines, one of which holds a lone line feed (one
    // character, not a line break): 4 + 2 + 2 + 2 + 1 = 11.
    const QString path = m_dir->filePath("count.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a\nbc\r\nde\r\nf");
    file.close();
    m_dialogs.answer(path);
    m_window->MnuImporter->trigger();
    QCOMPARE(m_window->TxtTailleTexte->text(), QString("11"));

    m_window->MnuNouveau->trigger();
    QCOMPARE(m_window->TxtTailleTexte->text(), QString("0"));
}

void TestFrmPRinc::fieldLimits_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");

    QTest::newRow("program name, typed") << "txtNomprog" << "abcdefghijklmnopqrstuvwxyz" << "abcdefghijklmnopqrst";
    QTest::newRow("file name, typed") << "TxtNomFic" << "abcdefghijk" << "abcdefgh";
    QTest::newRow("program name, exactly 20") << "txtNomprog" << "12345678901234567890" << "12345678901234567890";
}

void TestFrmPRinc::fieldLimits()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QLineEdit *edit = field == "txtNomprog" ? m_window->txtNomprog : m_window->TxtNomFic;
    edit->clear();
    QTest::keyClicks(edit, text);
    QTEST(edit->text(), "kept");

    // A command that puts a longer text in keeps the same first characters.
    if (field == "txtNomprog")
        m_window->documentFields().setProgramName(text);
    else
        m_window->documentFields().setCalcName(text);
    QTEST(edit->text(), "kept");
}

void TestFrmPRinc::resultFieldsAreReadOnly()
{
    m_window->setTxtNbEcran("7");
    m_window->setTxtTailleFichier("1234");
    QTest::keyClicks(m_window->TxtNbEcran, "99");
    QCOMPARE(m_window->TxtNbEcran->text(), QString("7"));
    m_window->txtTailleFichier->selectAll();
    QCOMPARE(m_window->txtTailleFichier->selectedText(), QString("1234"));
}

void TestFrmPRinc::menuTree()
{
    const auto describe = [](QMenu *menu) {
        QStringList items;
        for (QAction *action : menu->actions()) {
            items << (action->isSeparator() ? QString("----")
                                             : action->text() + " | " + action->shortcut().toString());
        }
        return items;
    };
    const QList<QAction *> bar = m_window->menuBar()->actions();
    QCOMPARE(bar.size(), 3);
    QCOMPARE(bar[0]->text(), QString("&File"));
    QCOMPARE(bar[1]->text(), QString("&Compile"));
    QCOMPARE(bar[2]->text(), QString("&?"));
    QCOMPARE(describe(m_window->MnuFichier),
             QStringList({"&New | Ctrl+N", "----", "&Open | Ctrl+O",
                          "&Import a text (without my header) | Ctrl+I", "----", "&Save | Ctrl+S",
                          "Save &as | ", "----", "&Quit | Ctrl+Q"}));
    QCOMPARE(describe(m_window->MunCompiller), QStringList{"&Compile for ion (ti83 and ti83+) | F9"});
    QCOMPARE(describe(m_window->Mnuaide), QStringList{"&About... | "});
    for (QAction *menu : bar)
        QVERIFY(menu->shortcut().isEmpty());
}

void TestFrmPRinc::shortcutsWorkFromTheBody_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("key");

    QTest::newRow("Ctrl+N") << "MnuNouveau" << QKeySequence(Qt::CTRL | Qt::Key_N);
    QTest::newRow("Ctrl+O") << "MunOuvrir" << QKeySequence(Qt::CTRL | Qt::Key_O);
    QTest::newRow("Ctrl+I") << "MnuImporter" << QKeySequence(Qt::CTRL | Qt::Key_I);
    QTest::newRow("Ctrl+S") << "MnuEnregistrer" << QKeySequence(Qt::CTRL | Qt::Key_S);
    QTest::newRow("F9") << "MunCompillerIon" << QKeySequence(Qt::Key_F9);
}

void TestFrmPRinc::shortcutsWorkFromTheBody()
{
    QFETCH(QString, action);
    QFETCH(QKeySequence, key);
    QTest::keyClicks(m_window->TxtCorps, "typed");
    QSignalSpy triggered(actionNamed(action), &QAction::triggered);
    QTest::keySequence(m_window.get(), key);
    QCOMPARE(triggered.size(), 1);
    // Ctrl+N emptied the body; the others (the dialogs cancel) left it.
    QCOMPARE(m_window->TxtCorps->toPlainText(), action == "MnuNouveau" ? QString() : QString("typed"));
}

void TestFrmPRinc::accessKeys_data()
{
    QTest::addColumn<char>("menuKey");
    QTest::addColumn<char>("itemKey");
    QTest::addColumn<QString>("action");

    QTest::newRow("Alt+F N") << 'f' << 'n' << "MnuNouveau";
    QTest::newRow("Alt+F O") << 'f' << 'o' << "MunOuvrir";
    QTest::newRow("Alt+F I") << 'f' << 'i' << "MnuImporter";
    QTest::newRow("Alt+F S") << 'f' << 's' << "MnuEnregistrer";
    QTest::newRow("Alt+F A") << 'f' << 'a' << "MnuEnregistrerSous";
    QTest::newRow("Alt+F Q") << 'f' << 'q' << "MnuQuitter";
    QTest::newRow("Alt+C C") << 'c' << 'c' << "MunCompillerIon";
    QTest::newRow("Alt+? A") << '?' << 'a' << "MunAproposde";
}

void TestFrmPRinc::accessKeys()
{
    QFETCH(char, menuKey);
    QFETCH(char, itemKey);
    QFETCH(QString, action);
    QSignalSpy triggered(actionNamed(action), &QAction::triggered);
    QTest::keyClick(m_window->TxtCorps, menuKey, Qt::AltModifier);
    QWidget *menu = QApplication::activePopupWidget();
    QVERIFY(menu);
    QTest::keyClick(menu, itemKey);
    QCOMPARE(triggered.size(), 1);
}

void TestFrmPRinc::nothingRunsWhileDisabled_data()
{
    QTest::addColumn<bool>("byAbout"); // otherwise by a running command
    QTest::addColumn<QKeySequence>("key");

    for (bool byAbout : {true, false}) {
        const char *why = byAbout ? "About open" : "busy";
        for (const char *key : {"Ctrl+N", "Ctrl+O", "Ctrl+I", "Ctrl+S", "Ctrl+Q", "F9", "Alt+F"})
            QTest::addRow("%s, %s", why, key) << byAbout << QKeySequence(key);
    }
}

void TestFrmPRinc::nothingRunsWhileDisabled()
{
    QFETCH(bool, byAbout);
    QFETCH(QKeySequence, key);
    QTest::keyClicks(m_window->TxtCorps, "kept");
    if (byAbout)
        QVERIFY(openAbout());
    else
        m_window->busyState().disableWindow();
    QVERIFY(!m_window->isEnabled());

    QList<QSignalSpy *> spies;
    for (QAction *action : {m_window->MnuNouveau, m_window->MunOuvrir, m_window->MnuImporter,
                            m_window->MnuEnregistrer, m_window->MnuQuitter, m_window->MunCompillerIon})
        spies << new QSignalSpy(action, &QAction::triggered);
    QTest::keySequence(m_window->TxtCorps, key);
    QTest::keyClicks(m_window->TxtCorps, "x");
    for (QSignalSpy *spy : spies)
        QCOMPARE(spy->size(), 0);
    qDeleteAll(spies);
    QVERIFY(!m_window->MnuFichier->isVisible());
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->TxtCorps->toPlainText(), QString("kept"));
    QVERIFY(m_dialogs.requests.isEmpty());
    if (!byAbout)
        m_window->busyState().enableWindow();
}

void TestFrmPRinc::quitEndsAtOnce()
{
    QTest::keyClicks(m_window->TxtCorps, "unsaved");
    QTest::keySequence(m_window->TxtCorps, QKeySequence(Qt::CTRL | Qt::Key_Q));
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_dialogs.requests.isEmpty());
    QVERIFY(m_messages.errors.isEmpty() && m_messages.warnings.isEmpty());
}

void TestFrmPRinc::openShowsTheFileAndKeepsLoneLineFeeds()
{
    // A header longer than its fields, 45 body lines (two yields), one line
    // holding a line feed of its own.
    QByteArray content = "A program name too long\r\nfilename9\r\n";
    QStringList lines;
    for (int i = 1; i <= 45; ++i)
        lines << QString("line %1").arg(i);
    lines[4] = "five\nstill five";
    content += lines.join("\r\n").toLatin1();
    const QString path = m_dir->filePath("story.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    m_dialogs.answer(path);
    m_window->MunOuvrir->trigger();

    QCOMPARE(m_window->txtNomprog->text(), QString("A program name too l"));
    QCOMPARE(m_window->TxtNomFic->text(), QString("filename"));
    QCOMPARE(m_window->TxtCorps->document()->blockCount(), 45);
    QCOMPARE(m_window->TxtCorps->document()->findBlockByNumber(4).text(), QString("five\u2028still five"));
    QCOMPARE(m_window->TxtTailleTexte->text(), QString::number(content.size() - 36));
    QCOMPARE(m_window->documentCommands().titreFichier(), QString("story"));
    QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);

    // Saved back, the body is byte for byte what was read.
    QCOMPARE(m_window->documentCommands().enregistrer(), DocumentCommands::SaveResult::Saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "A program name too l\r\nfilename\r\n" + content.mid(36) + "\r\n");
}

void TestFrmPRinc::saveFailureLeavesTheWindowUsable()
{
    QTest::keyClicks(m_window->TxtCorps, "precious");
    m_dialogs.answer(m_dir->filePath("no/such/folder/doc.txt"));
    QTest::keySequence(m_window->TxtCorps, QKeySequence(Qt::CTRL | Qt::Key_S));

    QCOMPARE(m_messages.errors.size(), 1);
    QVERIFY(m_window->isEnabled());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QTest::keyClicks(m_window->TxtCorps, "!");
    QCOMPARE(m_window->TxtCorps->toPlainText(), QString("precious!"));
}

void TestFrmPRinc::busyStateAtTheYield_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("windowHourglass");
    QTest::addColumn<bool>("applicationHourglass");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("Open: the window's own pointer") << "open" << true << false << true;
    QTest::newRow("Import: the application's pointer") << "import" << false << true << true;
    QTest::newRow("Save As: application pointer, window disabled") << "saveAs" << false << true << false;
}

void TestFrmPRinc::busyStateAtTheYield()
{
    QFETCH(QString, command);
    const QString path = m_dir->filePath("busy.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("P\r\nc\r\n") + QByteArray("line\r\n").repeated(30));
    file.close();
    m_dialogs.answer(path);

    // The timer fires inside the command's first yield.
    bool fired = false, windowHourglass = false, applicationHourglass = false, enabled = false;
    QTimer::singleShot(0, this, [&] {
        fired = true;
        windowHourglass = m_window->cursor().shape() == Qt::WaitCursor;
        applicationHourglass = QGuiApplication::overrideCursor() != nullptr;
        enabled = m_window->isEnabled();
    });
    QAction *action = command == "open" ? m_window->MunOuvrir
                      : command == "import" ? m_window->MnuImporter : m_window->MnuEnregistrerSous;
    action->trigger();

    QVERIFY(fired);
    QTEST(windowHourglass, "windowHourglass");
    QTEST(applicationHourglass, "applicationHourglass");
    QTEST(enabled, "enabled");
    // And all back to normal at the end.
    QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(m_window->isEnabled());
}

void TestFrmPRinc::closingDuringALongOpenStopsIt()
{
    const QString path = m_dir->filePath("long.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("P\r\nc\r\n") + QByteArray("line\r\n").repeated(100000));
    file.close();
    m_dialogs.answer(path);
    QTimer::singleShot(0, m_window.get(), &QWidget::close);
    m_window->MunOuvrir->trigger();

    QVERIFY(!m_window->isVisible());
    QVERIFY(m_window->TxtCorps->document()->blockCount() < 1000);
    QVERIFY(m_messages.errors.isEmpty());
    QVERIFY(!m_window->documentCommands().isReading());
}

void TestFrmPRinc::aboutWindow()
{
    frmAbout *about = openAbout();
    QVERIFY(about);
    QCOMPARE(about->windowTitle(), QString("A propos de l'editeur de texte"));
    QCOMPARE(about->size(), twips::size(*about, 5730, 2910));
    QCOMPARE(about->minimumSize(), about->maximumSize());
    QCOMPARE(about->windowType(), Qt::Dialog); // owned by the main window: no taskbar entry
    QVERIFY(!(about->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(about->isEnabled());
    QCOMPARE(about->lblTitle->text(), QString("Ziza zedove viz id83(+)"));
    QCOMPARE(about->lblVersion->text(), QString("0.6.0"));
    QCOMPARE(about->picIcon->pixmap().size(), QSize(32, 32));
    QCOMPARE(about->focusWidget(), about->cmdOK);
    QVERIFY(about->cmdOK->isDefault());
    for (QLineEdit *contact : {about->txtsite, about->TxtMail, about->TxtIcq}) {
        QVERIFY(contact->isReadOnly());
        QVERIFY(!contact->text().isEmpty());
        QCOMPARE(contact->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QCOMPARE(contact->palette().color(QPalette::Base), QColor(192, 192, 192));
    }
}

void TestFrmPRinc::aboutClosesEveryWay_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK clicked") << "click";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("Esc") << "escape";
    QTest::newRow("close control") << "close";
}

void TestFrmPRinc::aboutClosesEveryWay()
{
    QFETCH(QString, how);
    for (int round = 0; round < 2; ++round) { // and made anew the second time
        QPointer<frmAbout> about = openAbout();
        QVERIFY(about);
        QVERIFY(!m_window->isEnabled());
        QCOMPARE(about->txtsite->text(), QString("https://ziza.example.org"));
        about->txtsite->setText("changed"); // must not survive into the next one

        if (how == "click")
            QTest::mouseClick(about->cmdOK, Qt::LeftButton);
        else if (how == "enter")
            QTest::keyClick(about->cmdOK, Qt::Key_Return);
        else if (how == "escape")
            QTest::keyClick(about->cmdOK, Qt::Key_Escape);
        else
            about->close();

        QVERIFY(m_window->isEnabled());
        QTRY_VERIFY(about.isNull());
    }
}

QTEST_MAIN(TestFrmPRinc)
#include "tst_frmprinc.moc"
