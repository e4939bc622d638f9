// The about box: its text scrolls every 40 ms from the moment it is shown, round and round, and
// "Cerrar" stops the scrolling and closes it.
#include "support/qtest_main.h"
#include "core/report/frmacerca.h"

#include <QPointer>
#include <QPushButton>

class TestAcerca : public QObject {
    Q_OBJECT
private slots:
    void desplazaDesdeQueSeMuestraYCerrarLoDetiene()
    {
        TfrmAcerca f;
        QCOMPARE(f.windowTitle(), QStringLiteral("Acerca de Pleitora Software"));
        TextoDesplazable* panel = f.panelTexto;
        QVERIFY(!panel->activo()); // nothing moves before the window is shown
        QCOMPARE(panel->desplazamiento(), 0);

        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(panel->activo());
        QCOMPARE(TextoDesplazable::IntervaloMs, 40);
        QTRY_VERIFY_WITH_TIMEOUT(panel->desplazamiento() >= 3, 3000);

        auto* cerrar = f.findChild<QPushButton*>("btnCerrar");
        QVERIFY(cerrar);
        QCOMPARE(cerrar->text(), QStringLiteral("Cerrar"));
        cerrar->click();
        QVERIFY(!panel->activo());
        QVERIFY(!f.isVisible());
        const int parado = panel->desplazamiento();
        QTest::qWait(150);
        QCOMPARE(panel->desplazamiento(), parado);
    }

    void elTextoVuelveAEmpezar()
    {
        TfrmAcerca f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        TextoDesplazable* panel = f.panelTexto;
        panel->detener();
        QVERIFY(panel->lineas().size() > 3);
        const int ciclo = panel->ciclo();
        QVERIFY(ciclo > panel->height()); // the panel's height plus every line
        const int inicio = panel->desplazamiento();
        for (int i = 0; i < ciclo; ++i) panel->paso();
        QCOMPARE(panel->desplazamiento(), inicio); // one whole cycle brings the text back where it was
        panel->paso();
        QCOMPARE(panel->desplazamiento(), (inicio + 1) % ciclo);
    }

    void mostrarAcercaDeEsModalYSeLibera()
    {
        QPointer<TfrmAcerca> visto;
        bool modal = false;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(QApplication::activeModalWidget());
            visto = qobject_cast<TfrmAcerca*>(QApplication::activeModalWidget());
            QVERIFY(visto);
            modal = visto->isModal();
            QTRY_VERIFY(visto->panelTexto->desplazamiento() > 0);
            visto->findChild<QPushButton*>("btnCerrar")->click();
        });
        MostrarAcercaDe();
        QVERIFY(modal);
        QVERIFY(visto.isNull());
    }
};

PLEITORA_QTEST_MAIN(TestAcerca)
#include "test_acerca.moc"
