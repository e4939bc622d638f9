// The last guard of every event: a failure thrown from a button's handler (or a timer's) is
// told through MostrarMensaje and written to the standard error; the program goes on, and the
// window keeps what was typed in it.
#include "support/entorno.h"
#include "support/respuestas.h"

#include "ejemplos_bases.h"

#include "core/startup/aplicacion.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

class TestExcepciones : public QObject {
    Q_OBJECT
private slots:
    void init() { m_bd = std::make_unique<prueba::BaseDatosPrueba>(); }
    void cleanup() { m_bd.reset(); }

    void fallos_data()
    {
        QTest::addColumn<int>("clase");
        QTest::addColumn<QString>("detalle");
        QTest::newRow("std::runtime_error") << 0 << "se rompió algo";
        QTest::newRow("error de la base de datos") << 1 << "Table unknown\nNO_EXISTE";
        QTest::newRow("cualquier otra cosa") << 2 << "error desconocido";
    }
    void fallos()
    {
        QFETCH(int, clase);
        QFETCH(QString, detalle);
        // A record window with a row being typed, and a button of its own whose handler fails.
        ejemplo::Ejemplo e = ejemplo::crear(VarianteRegistro::HijoM);
        std::unique_ptr<QWidget> ventana(e.ventana.data());
        auto* boton = new QPushButton(QStringLiteral("Falla"), e.ventana->findChild<QWidget*>(QStringLiteral("pnlDatos")));
        connect(boton, &QPushButton::clicked, this, [clase] {
            if (clase == 0) throw std::runtime_error("se rompió algo");
            if (clase == 1) dm->escalar(QStringLiteral("SELECT * FROM NO_EXISTE"));
            throw 42;
        });
        ventana->show();
        QTest::keyClicks(e.edTexto, QStringLiteral("ESCRITO A MANO"));
        QVERIFY(e.qry->editando());

        prueba::Respuestas r({mrOk});
        QTest::mouseClick(boton, Qt::LeftButton);
        QCOMPARE(r.mostrados().size(), 1);
        QCOMPARE(r.ultimo().tipo, int(mtError));
        QVERIFY2(r.ultimo().texto.startsWith(AplicacionPrograma::textoError(QString())), qPrintable(r.ultimo().texto));
        QVERIFY2(r.ultimo().texto.contains(detalle.section('\n', 0, 0), Qt::CaseInsensitive), qPrintable(r.ultimo().texto));
        // Still running, with the typed data in the window and in its row being edited.
        QVERIFY(ventana->isVisible());
        QCOMPARE(e.edTexto->text(), QStringLiteral("ESCRITO A MANO"));
        QVERIFY(e.qry->editando());
        QCOMPARE(e.qry->valor(QStringLiteral("APEYNOM")).toString(), QStringLiteral("ESCRITO A MANO"));
    }

    void unTemporizadorTambien()
    {
        prueba::Respuestas r({mrOk});
        QTimer::singleShot(0, this, [] { throw std::runtime_error("en un temporizador"); });
        QTRY_COMPARE(r.mostrados().size(), 1);
        QVERIFY(r.ultimo().texto.endsWith(QStringLiteral("en un temporizador")));
    }

private:
    std::unique_ptr<prueba::BaseDatosPrueba> m_bd;
};

int main(int argc, char** argv)
{
    prueba::prepararEntorno();
    AplicacionPrograma app(argc, argv); // the program's application object, with its guard
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestExcepciones tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_excepciones.moc"
