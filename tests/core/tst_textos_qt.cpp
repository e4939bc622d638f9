// Qt's own texts are Spanish: the file dialogs, the context menu of every text box and the
// headers of the documents folder view, as the program's application loads them at start.
#include "support/qtest_main.h"
#include "core/startup/aplicacion.h"
#include "core/ui/documentos.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

// The texts of a menu's commands without their mnemonics.
QStringList textosMenu(const QMenu& m)
{
    QStringList r;
    // Separators are skipped; removing '&' drops the mnemonic marker and keeping only the part
    // before the first tab drops the shortcut, so "&Copy" followed by a tab and "Ctrl+C" gives
    // "Copy".
    for (const QAction* a : m.actions())
        if (!a->isSeparator()) r << a->text().remove('&').section('\t', 0, 0);
    return r;
}

} // namespace

class TestTextosQt : public QObject {
    Q_OBJECT

private slots:
    void seCargaUnaVez()
    {
        // Both calls must succeed, and the count below of the application's children named
        // traduccionQt must be one, so a repeated call may not leave a second such object.
        QVERIFY(CargarTraduccionesQt());
        QVERIFY(CargarTraduccionesQt()); // a second call adds nothing
        int traductores = 0;
        for (QObject* o : QCoreApplication::instance()->children())
            if (o->objectName() == QLatin1String("traduccionQt")) ++traductores;
        QCOMPARE(traductores, 1);
    }

    void menuContextualDeUnaCasillaDeTexto()
    {
        QLineEdit e("texto");
        // createStandardContextMenu hands the new menu to the caller, so the unique_ptr deletes it
        // when the test ends.
        std::unique_ptr<QMenu> menu(e.createStandardContextMenu());
        const QStringList textos = textosMenu(*menu);
        // English captions must be absent and Spanish ones present; on failure the message lists
        // every caption found. For Delete, only the absence of the English caption is checked.
        for (const char* ingles : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"})
            QVERIFY2(!textos.contains(QLatin1String(ingles)), qPrintable(textos.join(" | ")));
        for (const char* espanol : {"Deshacer", "Rehacer", "Cortar", "Copiar", "Pegar", "Seleccionar todo"})
            QVERIFY2(textos.contains(QString::fromUtf8(espanol)), qPrintable(textos.join(" | ")));
    }

    void dialogoDeFicheros()
    {
        QTemporaryDir carpeta;
        QFileDialog d(nullptr, QStringLiteral("Cambiar el fondo"), carpeta.path());
        // The labels and the button box are looked up by object name, which works only on Qt's own
        // widget dialog and not on a native one.
        d.setOption(QFileDialog::DontUseNativeDialog);
        // Save mode makes the accept button a Save button, whose Spanish caption Guardar is
        // checked below.
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.findChild<QLabel*>("lookInLabel")->text().remove('&'), QStringLiteral("Ver en:"));
        QVERIFY2(d.findChild<QLabel*>("fileNameLabel")->text().remove('&').startsWith(QStringLiteral("Nombre")),
                 qPrintable(d.findChild<QLabel*>("fileNameLabel")->text()));
        auto* botones = d.findChild<QDialogButtonBox*>("buttonBox");
        QVERIFY(botones);
        QStringList textos;
        for (QAbstractButton* b : botones->buttons()) textos << b->text().remove('&');
        QVERIFY2(textos.contains(QStringLiteral("Guardar")) && textos.contains(QStringLiteral("Cancelar")),
                 qPrintable(textos.join(" | ")));
    }

    void cabecerasDeLaCarpetaDeDocumentos()
    {
        QTemporaryDir carpeta;
        PanelDocumentos panel;
        // Setting the folder gives the panel its model; the four header captions are compared in
        // order, so an added or reordered column also fails the test.
        panel.setCarpeta(carpeta.path());
        panel.show();
        QVERIFY(panel.modelo());
        QStringList cabeceras;
        for (int c = 0; c < panel.modelo()->columnCount(); ++c)
            cabeceras << panel.modelo()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(cabeceras, QStringList({"Nombre", "Tamaño", "Tipo", "Última modificación"}));
    }
};

PLEITORA_QTEST_MAIN(TestTextosQt)
#include "tst_textos_qt.moc"
