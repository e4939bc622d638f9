// The about box: its text scrolls every 40 ms from the moment it is shown, round and round, and
// "Cerrar" stops the scrolling and closes it.
#include "support/entorno.h"
#include "core/report/frmacerca.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Lets the event loop run until the condition holds or the time is up.
bool esperar(const std::function<bool()>& condicion, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!condicion()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(10);
    }
    return true;
}
} // namespace

TEST(Acerca, DesplazaDesdeQueSeMuestraYCerrarLoDetiene)
{
    TfrmAcerca f;
    EXPECT_EQ(f.windowTitle().toStdString(), "Acerca de Pleitora Software");
    TextoDesplazable* panel = f.panelTexto;
    EXPECT_FALSE(panel->activo()); // nothing moves before the window is shown
    QTest::qWait(100);
    EXPECT_EQ(panel->desplazamiento(), 0);

    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_TRUE(panel->activo());
    EXPECT_EQ(TextoDesplazable::IntervaloMs, 40);
    EXPECT_TRUE(esperar([&] { return panel->desplazamiento() >= 3; }));

    auto* cerrar = f.findChild<QPushButton*>("btnCerrar");
    ASSERT_TRUE(cerrar);
    EXPECT_EQ(cerrar->text().toStdString(), "Cerrar");
    cerrar->click();
    EXPECT_FALSE(panel->activo());
    EXPECT_FALSE(f.isVisible());
    const int parado = panel->desplazamiento();
    QTest::qWait(150);
    EXPECT_EQ(panel->desplazamiento(), parado);
}

TEST(Acerca, ElTextoVuelveAEmpezar)
{
    TfrmAcerca f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    TextoDesplazable* panel = f.panelTexto;
    panel->detener();
    EXPECT_GT(panel->lineas().size(), 3);
    const int ciclo = panel->ciclo();
    EXPECT_GT(ciclo, panel->height()); // the panel's height plus every line
    const int inicio = panel->desplazamiento();
    for (int i = 0; i < ciclo; ++i) panel->paso();
    EXPECT_EQ(panel->desplazamiento(), inicio); // one whole cycle brings the text back where it was
    panel->paso();
    EXPECT_EQ(panel->desplazamiento(), (inicio + 1) % ciclo);
}

TEST(Acerca, MostrarAcercaDeEsModalYSeLibera)
{
    QPointer<TfrmAcerca> visto;
    bool modal = false, desplazaba = false;
    QTimer::singleShot(0, [&] {
        esperar([] { return QApplication::activeModalWidget() != nullptr; });
        visto = qobject_cast<TfrmAcerca*>(QApplication::activeModalWidget());
        if (!visto) {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        modal = visto->isModal();
        desplazaba = esperar([&] { return visto->panelTexto->desplazamiento() > 0; });
        visto->findChild<QPushButton*>("btnCerrar")->click();
    });
    MostrarAcercaDe();
    EXPECT_TRUE(modal);
    EXPECT_TRUE(desplazaba);
    EXPECT_TRUE(visto.isNull());
}
