// The action management window, offscreen over a real database: what it lists on opening, the
// filters as the user sets them (an action whose case file has two matching clients listed
// once), a user restricted to his own case files before and after "&Limpiar Consulta", an action
// opened from the grid, the exports, and "Imprimir" read back from its PDF.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "casefiles/actuaciones.h"
#include "casefiles/frmactuaciones.h"
#include "casefiles/frmgestionactuaciones.h"
#include "core/data/dm.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/report/frmimprimir.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"
#include "platform/escritorio.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

TfrmGestionactuaciones* gestion() { return VentanaAbierta<TfrmGestionactuaciones>(QStringLiteral("frmGestionactuaciones")); }

QList<int> listadas()
{
    Consulta* q = gestion()->qryDatos;
    q->leerTodo();
    QList<int> r;
    for (int i = 0; i < q->filasLeidas(); ++i) r << q->valorEn(i, "CODIGO").toInt();
    return r;
}

QList<int> ordenadas(QList<int> l)
{
    std::sort(l.begin(), l.end());
    return l;
}

} // namespace

class TstGestionActuaciones : public QObject {
    Q_OBJECT

    QMainWindow* m_principal = nullptr;
    QMdiArea* m_area = nullptr;
    std::unique_ptr<prueba::BaseDatosPrueba> bd;

private slots:
    void initTestCase()
    {
        m_principal = new QMainWindow;
        m_area = new QMdiArea;
        m_principal->setCentralWidget(m_area);
        m_principal->resize(1300, 900);
        m_principal->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_principal));
        setAreaMdi(m_area);
    }
    void cleanupTestCase() { delete m_principal; }
    void init()
    {
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        for (const char* s : {
                 "INSERT INTO USUARIOS (CODIGO, USUARIO) VALUES (5, 'OTRA ABOGADA')",
                 "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (10, 'GARCÍA LÓPEZ, ANA', 'N')",
                 "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (11, 'GARCÍA PÉREZ, JUAN', 'N')",
                 "INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO) VALUES (1, 7, 2024)",
                 "INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO) VALUES (2, 8, 2024)",
                 "INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (1, 10)",
                 "INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (1, 11)",
                 "INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, FECHAACTUACION, REALIZADA, CODUSUARIO, PRECIO) "
                 "VALUES (101, 1, 'CITACIÓN A JUICIO', '10.01.2024', 'N', 0, 120.5)",
                 "INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, FECHAACTUACION, REALIZADA, CODUSUARIO, PRECIO) "
                 "VALUES (102, 1, 'ESCRITO DE ALEGACIONES', '05.02.2024', 'S', 5, 80)",
                 "INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, FECHAACTUACION, REALIZADA, CODUSUARIO, PRECIO) "
                 "VALUES (103, 2, 'RECURSO DE APELACIÓN', '01.01.2024', 'S', 5, 300)",
             })
            dm->ejecutar(QString::fromUtf8(s));
    }
    void cleanup()
    {
        for (QMdiSubWindow* sw : m_area->subWindowList()) delete sw;
        plataforma::setAbridor(nullptr);
        mensajes::setRespondedor(nullptr);
        personal.solosusexpedientes = QStringLiteral("N");
        personal.CodUsuario = 0;
        bd.reset();
    }

    // Opened, it lists every action with its case file; the filters as typed: client text
    // matching both clients of case file 1 lists its actions once each; done ones by state.
    void abrirYFiltrar()
    {
        MostrarGestionActuaciones();
        TfrmGestionactuaciones* f = gestion();
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QString(" GESTIÓN DE ACTUACIONES"));
        QCOMPARE(ordenadas(listadas()), QList<int>({101, 102, 103}));
        QVERIFY(f->cbUsuario()->isEnabled());
        f->qryDatos->localizar("CODIGO", 103);
        QCOMPARE(f->qryDatos->valor("EXPEDIENTE").toString(), QString("8/2024"));

        f->edCliente()->setFocus();
        QTest::keyClicks(f->edCliente(), "garcia");
        QCOMPARE(f->edCliente()->text(), QString("GARCIA"));
        f->btnConsulta()->click();
        QCOMPARE(listadas(), QList<int>({101, 102}));
        f->rbRealizadas()->setChecked(true);
        f->btnConsulta()->click();
        QCOMPARE(listadas(), QList<int>({102}));
        f->edCliente()->clear();
        f->rbExpediente()->setChecked(true);
        f->btnConsulta()->click();
        QCOMPARE(listadas(), QList<int>({102, 103}));
        f->cbUsuario()->setClave(0);
        f->rbTodas()->setChecked(true);
        f->edDesde()->setFecha(QDate(2024, 1, 5));
        f->btnConsulta()->click();
        QCOMPARE(listadas(), QList<int>({101}));

        // Cleared: texts and dates emptied, the choices kept, every action by code.
        f->btnLimpiar()->click();
        QVERIFY(f->edDesde()->vacia());
        QVERIFY(f->cbUsuario()->clave().isNull());
        QVERIFY(f->rbExpediente()->isChecked());
        QCOMPARE(listadas(), QList<int>({101, 102, 103}));
        // Shown again, the same window.
        MostrarGestionActuaciones();
        QCOMPARE(gestion(), f);
    }

    // A user restricted to his own case files sees his own actions, his user fixed in the list;
    // clearing the query keeps that condition.
    void usuarioRestringido()
    {
        personal.solosusexpedientes = QStringLiteral("S");
        personal.CodUsuario = 5;
        MostrarGestionActuaciones();
        TfrmGestionactuaciones* f = gestion();
        QVERIFY(!f->cbUsuario()->isEnabled());
        QCOMPARE(f->cbUsuario()->clave().toInt(), 5);
        QCOMPARE(listadas(), QList<int>({103, 102}));
        f->btnLimpiar()->click();
        QCOMPARE(listadas(), QList<int>({102, 103}));
        QCOMPARE(f->cbUsuario()->clave().toInt(), 5);
    }

    // A double click opens the action (the actions window stands on it) and the list is read
    // again at the same row; the exports open their files.
    void abrirActuacionYExportar()
    {
        MostrarGestionActuaciones();
        TfrmGestionactuaciones* f = gestion();
        QVERIFY(f->qryDatos->localizar("CODIGO", 102));
        QString vista;
        bool visto = false;
        prueba::alAparecer<TfrmActuaciones>(
            [&](TfrmActuaciones* a) {
                vista = a->windowTitle() + " " + a->qryDatos->valor("DESCRIPCION").toString();
                a->boton("btnSalir")->trigger();
            },
            &visto);
        emit f->grDatos()->dobleClic(f->qryDatos->filaActual());
        QVERIFY(visto);
        QCOMPARE(vista, QString("ACTUACION EXPEDIENTE: 7/2024 ESCRITO DE ALEGACIONES"));
        QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), 102);

        QStringList abiertos;
        plataforma::setAbridor([&](const QString& fichero) {
            abiertos << fichero;
            return true;
        });
        f->btnExcel()->click();
        f->btnHtml()->click();
        QCOMPARE(abiertos.size(), 2);
        QCOMPARE(QFileInfo(abiertos[0]).suffix(), QString("xlsx"));
        QCOMPARE(QFileInfo(abiertos[1]).suffix(), QString("html"));
        QFile html(abiertos[1]);
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QString pagina = QString::fromUtf8(html.readAll());
        QVERIFY(pagina.contains("ESCRITO DE ALEGACIONES"));
        QVERIFY(pagina.contains("8/2024"));
    }

    // "Imprimir": the report of the listed actions, read back from its PDF.
    void imprimir()
    {
        dm->ejecutar("UPDATE EMPRESA SET NOMBRE = 'BUFETE NÚÑEZ'");
        MostrarGestionActuaciones();
        TfrmGestionactuaciones* f = gestion();
        f->rbRealizadas()->setChecked(true);
        f->btnConsulta()->click();
        QTemporaryDir dir;
        const QString pdf = dir.filePath("actuaciones.pdf");
        bool visto = false;
        bool escrito = false;
        prueba::alAparecer<TfrmImprimir>(
            [&](TfrmImprimir* p) {
                escrito = p->exportarPdf(pdf);
                p->close();
            },
            &visto);
        f->acImprimir()->trigger();
        QVERIFY(visto);
        QVERIFY(escrito);
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(p.waitForFinished(30000));
        const QString texto = QString::fromUtf8(p.readAllStandardOutput());
        for (const char* t : {"BUFETE NÚÑEZ", "GESTIÓN DE ACTUACIONES", "8/2024", "RECURSO DE APELACIÓN", "7/2024",
                              "ESCRITO DE ALEGACIONES", "380,00", "2 actuaciones"})
            QVERIFY2(texto.contains(QString::fromUtf8(t)), t);
        QVERIFY(!texto.contains("CITACIÓN"));
    }
};

PLEITORA_QTEST_MAIN(TstGestionActuaciones)
#include "tst_gestionactuaciones.moc"
