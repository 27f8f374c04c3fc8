#include "frmabout.h"

#include "twips.h"
#include "zizaicon.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

// The project's own contact points.
const QString kSite = QStringLiteral("https://ziza.example.org");
const QString kMail = QStringLiteral("ziza-editor@example.org");
const QString kMessenger = QStringLiteral("ICQ 100-200-300");

QLineEdit *contactField(QWidget *parent, const QString &text)
{
    auto *field = new QLineEdit(text, parent);
    field->setReadOnly(true); // selectable and copyable, not editable
    field->setAlignment(Qt::AlignCenter);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, QColor(192, 192, 192));
    field->setPalette(palette);
    return field;
}

} // namespace

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("A propos de l'editeur de texte"));
    setWindowIcon(zizaIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twips::size(*this, 5730, 2910));

    picIcon = new QLabel(this);
    picIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picIcon->setLineWidth(1);
    picIcon->setAlignment(Qt::AlignCenter);
    picIcon->setPixmap(drawZizaEye(32));
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setGeometry(twips::rect(*this, 240, 240, 540, 540));

    lblTitle = new QLabel(QStringLiteral("Ziza zedove viz id83(+)"), this);
    QPalette black = lblTitle->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    lblTitle->setPalette(black);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(twips::rect(*this, 1050, 240, 3885, 480));

    lblVersion = new QLabel(QStringLiteral(ZIZA_VERSION), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setGeometry(twips::rect(*this, 1050, 780, 3885, 225));

    txtsite = contactField(this, kSite);
    txtsite->setObjectName(QStringLiteral("txtsite"));
    txtsite->setGeometry(twips::rect(*this, 240, 1200, 5055, 285));
    TxtMail = contactField(this, kMail);
    TxtMail->setObjectName(QStringLiteral("TxtMail"));
    TxtMail->setGeometry(twips::rect(*this, 240, 1440, 5055, 285));
    TxtIcq = contactField(this, kMessenger);
    TxtIcq->setObjectName(QStringLiteral("TxtIcq"));
    TxtIcq->setGeometry(twips::rect(*this, 240, 1680, 5055, 285));

    // OK is both the default button (Enter) and the cancel button (Esc, which
    // a dialog maps to reject()).
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twips::rect(*this, 4245, 2265, 1260, 345));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    setTabOrder(cmdOK, txtsite);
    setTabOrder(txtsite, TxtMail);
    setTabOrder(TxtMail, TxtIcq);
}

void frmAbout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // OK has the focus, so Enter and Esc answer at once. Set here, not in the
    // constructor: the window is born disabled under a disabled main window.
    cmdOK->setFocus();
}

void frmAbout::done(int result)
{
    emit closing();
    QDialog::done(result);
}

void frmAbout::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // The groove between the contact fields and OK: a grey line one pixel
    // above a white one.
    QPainter painter(this);
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.drawLine(twips::point(*this, 90, 2085), twips::point(*this, 5654, 2085));
    const QPoint whiteFrom = twips::point(*this, 105, 2100);
    const QPoint whiteTo = twips::point(*this, 5654, 2100);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(whiteFrom + QPoint(0, 1), whiteTo + QPoint(0, 1));
}
