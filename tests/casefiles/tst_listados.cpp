// The case-type picker, the case list and its search dialog, offscreen over a real database:
// the types by code and by description, the open and closed case files of a type, a restricted
// user's own case files, delete with its guards, the search, the case file window opened from
// the list and the list following its saves, the exports, and the main window's commands.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "casefiles/buscaexpediente.h"
#include "casefiles/consultaexp.h"
#include "casefiles/expedientesabiertos.h"
#include "casefiles/graficos.h"
#include "casefiles/listadoexpedientes.h"
#include "casefiles/seleccionaexpediente.h"
#include "core/servicios/serviciosexpediente.h"
#include "core/bases/politicaregistro.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "app/mainform.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"
#include "directories/tbuscar.h"
#include "platform/escritorio.h"

#include <QAction>
#include <QScopeGuard>
#include <QKeyEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

namespace {

const QString kSinRegistros = QStringLiteral("No existen registros con estos criterios de búsqueda");

TfrmListadoExpedientes* listado()
{
    return VentanaAbierta<TfrmListadoExpedientes>(QStringLiteral("frmListadoExpedientes"));
}

TfrmExpedientesAbiertos* ficha()
{
    return VentanaAbierta<TfrmExpedientesAbiertos>(QStringLiteral("frmExpedientesAbiertos"));
}

void pulsar(QWidget* ventana, const char* nombre)
{
    auto* b = ventana ? ventana->findChild<QAbstractButton*>(QString::fromLatin1(nombre)) : nullptr;
    QVERIFY2(b && b->isEnabled(), nombre);
    b->click();
}

// Types as the user does, accents included (one key event per character).
void teclear(QWidget* w, const QString& texto)
{
    for (const QChar c : texto) {
        QKeyEvent pulsada(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &pulsada);
        QKeyEvent soltada(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &soltada);
    }
}

// The numbers of the rows a data set lists, in order ("12/2016").
QStringList numeros(Consulta* q)
{
    q->leerTodo();
    QStringList r;
    for (int i = 0; i < q->filasLeidas(); ++i)
        r << QStringLiteral("%1/%2").arg(q->valorEn(i, "NUMERO").toInt()).arg(q->valorEn(i, "ANO").toInt());
    return r;
}

int crearExpediente(int numero, int ano, int tipo, const char* cerrado, int usuario, const QList<int>& clientes = {})
{
    const int codigo = dm->nuevoCodigo("CODEXPEDIENTE");
    dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODTIPOASUNTO, CODTIPOPROCEDIMIENTO, CODTIPOEXPEDIENTE, CERRADO, "
                 "CODUSUARIO, CIASEGUROS, FECHAALTA) VALUES (:C, :N, :A, 1, 1, :T, :CE, :U, 'N', :F)",
                 {{"C", codigo}, {"N", numero}, {"A", ano}, {"T", tipo}, {"CE", cerrado}, {"U", usuario},
                  {"F", QDateTime(QDate(ano, 2, 1), QTime(0, 0))}});
    for (int c : clientes)
        dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, :C)", {{"E", codigo}, {"C", c}});
    return codigo;
}

} // namespace

class TstListados : public QObject {
    Q_OBJECT
    QMainWindow* m_principal = nullptr;
    QMdiArea* m_area = nullptr;
    std::unique_ptr<prueba::BaseDatosPrueba> bd;
    QMap<QString, int> m_codigos; // "12/2016" -> CODIGO

    QVariant enOtra(const QString& sql, const QVariantMap& p = {}) { return bd->segundaConexion()->escalar(sql, p); }

private slots:
    void initTestCase()
    {
        m_principal = new QMainWindow;
        m_area = new QMdiArea;
        m_principal->setCentralWidget(m_area);
        m_principal->resize(1300, 900);
        m_principal->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_principal));
    }
    void cleanupTestCase() { delete m_principal; }
    void init()
    {
        setAreaMdi(m_area);
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        for (const char* s : {"INSERT INTO TIPO_ASUNTO (CODIGO, DESCRIPCION) VALUES (1, 'CIVIL')",
                              "INSERT INTO TIPO_PROCEDIMIENTOS (CODIGO, DESCRIPCION) VALUES (1, 'ORDINARIO')",
                              "INSERT INTO TIPO_EXPEDIENTES (CODIGO, DESCRIPCION) VALUES (10, 'PENAL ECONÓMICO')",
                              "INSERT INTO TIPO_EXPEDIENTES (CODIGO, DESCRIPCION) VALUES (11, 'Laboral')",
                              "INSERT INTO TIPO_EXPEDIENTES (CODIGO, DESCRIPCION) VALUES (21, 'penal juvenil')",
                              "INSERT INTO USUARIOS (CODIGO, USUARIO) VALUES (5, 'OTRA ABOGADA')",
                              "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (10, 'GARCÍA LÓPEZ, ANA', 'N')",
                              "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (12, 'D''ORS SOLER, EVA', 'N')"})
            dm->ejecutar(QString::fromUtf8(s));
        m_codigos.clear();
        const struct {
            int numero, ano, tipo;
            const char* cerrado;
            int usuario;
            QList<int> clientes;
        } filas[] = {{12, 2016, 1, "N", 0, {10}}, {3, 2017, 1, "N", 5, {12}}, {120, 2016, 1, "S", 0, {10}},
                     {4, 2017, 2, "N", 0, {10}},  {5, 2017, 2, "S", 5, {}}};
        for (const auto& f : filas)
            m_codigos[QStringLiteral("%1/%2").arg(f.numero).arg(f.ano)] = crearExpediente(f.numero, f.ano, f.tipo, f.cerrado, f.usuario, f.clientes);
    }
    void cleanup()
    {
        for (QMdiSubWindow* sw : m_area->subWindowList()) delete sw;
        serviciosExpediente() = ServiciosExpediente{};
        plataforma::setAbridor(nullptr);
        mensajes::setRespondedor(nullptr);
        bd.reset();
    }

    // ------------------------------------------------------------ the case-type picker

    // "Código" 1 lists the types whose code begins with 1; "Tipo Expediente" writes small
    // letters and finds descriptions whatever their capitals; emptied, every type again.
    void selectorDeTipos()
    {
        bool visto = false;
        QStringList pasos;
        prueba::alAparecer<TfrmSeleccionaExpediente>(
            [&](TfrmSeleccionaExpediente* f) {
                auto codigos = [f] {
                    QStringList r;
                    f->qryDatos->leerTodo();
                    for (int i = 0; i < f->qryDatos->filasLeidas(); ++i) r << f->qryDatos->valorEn(i, "CODIGO").toString();
                    return r.join(',');
                };
                pasos << codigos();
                if (f->focusWidget() != f->edCodigo()) pasos << "foco fuera de Código";
                QTest::keyClicks(f->edCodigo(), "1");
                pasos << codigos();
                f->edCodigo()->clear();
                pasos << codigos();
                QTest::keyClicks(f->edTipo(), "PEN");
                pasos << f->edTipo()->text() + ":" + codigos();
                QTest::keyClick(f->edTipo(), Qt::Key_Return);
            },
            &visto);
        int codigo = -1;
        bool acepta = false;
        SeleccionarTipoExpediente(codigo, acepta);
        QVERIFY(visto);
        QCOMPARE(pasos, (QStringList{"0,1,2,10,11,21", "1,10,11", "0,1,2,10,11,21", "pen:10,21"}));
        QVERIFY(acepta);
        QCOMPARE(codigo, 10);

        // Cancelled: the code of the row it stood on, not accepted.
        prueba::alAparecer<TfrmSeleccionaExpediente>([](TfrmSeleccionaExpediente* f) {
            QTest::keyClicks(f->edCodigo(), "2");
            QTest::keyClick(f->edCodigo(), Qt::Key_Escape);
        });
        SeleccionarTipoExpediente(codigo, acepta);
        QVERIFY(!acepta);
        QCOMPARE(codigo, 2);

        // Nothing listed: nothing chosen, the code left as it was.
        prueba::alAparecer<TfrmSeleccionaExpediente>([](TfrmSeleccionaExpediente* f) {
            QTest::keyClicks(f->edCodigo(), "9");
            f->btnAceptar()->click();
        });
        SeleccionarTipoExpediente(codigo, acepta);
        QVERIFY(!acepta);
        QCOMPARE(codigo, 2);
    }

    // ------------------------------------------------------------ the list

    // The open or closed case files of a type (0: all), by year and number; the open window is
    // re-pointed; closed ones in green; a restricted user sees only his own.
    void abiertosYCerradosPorTipo_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("cerrado");
        QTest::addColumn<QString>("solo");
        QTest::addColumn<QStringList>("esperados");
        QTest::newRow("abiertos tipo 1") << 1 << "N" << "N" << QStringList{"12/2016", "3/2017"};
        QTest::newRow("cerrados tipo 1") << 1 << "S" << "N" << QStringList{"120/2016"};
        QTest::newRow("abiertos todos") << 0 << "N" << "N" << QStringList{"12/2016", "3/2017", "4/2017"};
        QTest::newRow("cerrados todos") << 0 << "S" << "N" << QStringList{"120/2016", "5/2017"};
        QTest::newRow("cerrados todos, usuario restringido") << 0 << "S" << "S" << QStringList{"5/2017"};
        QTest::newRow("abiertos tipo 1, usuario restringido") << 1 << "N" << "S" << QStringList{"3/2017"};
    }
    void abiertosYCerradosPorTipo()
    {
        QFETCH(int, tipo);
        QFETCH(QString, cerrado);
        QFETCH(QString, solo);
        QFETCH(QStringList, esperados);
        personal.solosusexpedientes = solo;
        personal.CodUsuario = solo == "S" ? 5 : 0;
        MostrarListadoExpedientes(2, "N");
        TfrmListadoExpedientes* f = listado();
        QVERIFY(f);
        MostrarListadoExpedientes(tipo, cerrado);
        QCOMPARE(listado(), f); // one window, re-pointed
        QCOMPARE(m_area->subWindowList().size(), 1);
        QVERIFY(m_area->subWindowList().first()->isMaximized());
        QCOMPARE(f->cCodTipoExpediente, tipo);
        QCOMPARE(numeros(f->qryDatos), esperados);
        QVERIFY(f->qryDatos->tieneCampo("CODIGO"));
        // Closed rows are drawn in green.
        auto* g = f->grDatos();
        const QColor color = g->model()->data(g->model()->index(0, 0), Qt::ForegroundRole).value<QColor>();
        QCOMPARE(color == QColor(0, 128, 0), cerrado == "S");
        personal.solosusexpedientes = "N";
        personal.CodUsuario = 0;
    }

    // "&Borrar": refused with its message when the case file has invoices, by the database
    // when it has actions (the row stays); otherwise after the question, durable at once, links
    // and all.
    void borrar()
    {
        const int conFactura = m_codigos["12/2016"];
        const int conActuacion = m_codigos["3/2017"];
        dm->ejecutar("INSERT INTO VOLUNTA (CODRECAUDACION, CODEXPEDIENTE, EUROTOTAL, AEUROIMPORTE) VALUES (1, :c, 100, 0)",
                     {{"c", conFactura}});
        dm->ejecutar("INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION) VALUES (1, :c, 'VISTA')",
                     {{"c", conActuacion}});
        prueba::Respuestas r;
        MostrarListadoExpedientes(0, "N");
        Consulta* q = listado()->qryDatos;
        const QString pregunta = "¿Está seguro de eliminar el expediente seleccionado?";

        r << mrOk;
        QVERIFY(q->localizar("CODIGO", conFactura));
        pulsar(listado(), "btnBorrar");
        QCOMPARE(r.textos(), QStringList{"No se puede eliminar este expediente, porque tiene facturas \r\ngeneradas"});

        r.olvidar();
        r << mrSi << mrOk;
        QVERIFY(q->localizar("CODIGO", conActuacion));
        pulsar(listado(), "btnBorrar");
        QCOMPARE(r.textos(), (QStringList{pregunta, textosRegistro::rechazoRegistro()}));
        QCOMPARE(numeros(q), (QStringList{"12/2016", "3/2017", "4/2017"}));

        r.olvidar();
        const int libre = m_codigos["4/2017"];
        r << mrNo << mrSi;
        QVERIFY(q->localizar("CODIGO", libre));
        pulsar(listado(), "btnBorrar");
        QCOMPARE(enOtra("select count(*) from expedientes where codigo = :c", {{"c", libre}}).toInt(), 1);
        QVERIFY(q->localizar("CODIGO", libre));
        pulsar(listado(), "btnBorrar");
        QCOMPARE(r.textos(), (QStringList{pregunta, pregunta}));
        QCOMPARE(enOtra("select count(*) from expedientes where codigo = :c", {{"c", libre}}).toInt(), 0);
        QCOMPARE(enOtra("select count(*) from expedientes_clientes where codexpediente = :c", {{"c", libre}}).toInt(), 0);
        QCOMPARE(numeros(q), (QStringList{"12/2016", "3/2017"}));
    }

    // "B&uscar": the dialog's fields become the list's statement (newest first, every state and
    // type); nothing found is said; a cancelled search leaves the list; a restricted user cannot
    // choose another user and finds only his own case files.
    void buscar()
    {
        prueba::Respuestas r;
        MostrarListadoExpedientes(1, "N");
        auto buscarCon = [](std::function<void(TfrmBuscaExpediente*)> rellenar, bool aceptar = true) {
            prueba::alAparecer<TfrmBuscaExpediente>([=](TfrmBuscaExpediente* f) {
                // Closed whatever a check below says, so that a failure never hangs the test.
                auto cerrar = qScopeGuard([=] { (aceptar ? f->btnBuscar() : f->btnCancelar())->click(); });
                QCOMPARE(f->windowTitle(), QString("Localiza un Expediente"));
                QCOMPARE(f->focusWidget(), f->edNumero());
                rellenar(f);
            });
            pulsar(listado(), "btnBuscar");
        };
        buscarCon([](TfrmBuscaExpediente* f) {
            QVERIFY(f->cbUsuario()->isEnabled());
            teclear(f->edCliente(), "garcía");
            QCOMPARE(f->edCliente()->text(), QString("GARCÍA"));
        });
        QCOMPARE(numeros(listado()->qryDatos), (QStringList{"4/2017", "120/2016", "12/2016"}));

        buscarCon([](TfrmBuscaExpediente* f) { QTest::keyClicks(f->edCliente(), "d'ors"); });
        QCOMPARE(numeros(listado()->qryDatos), QStringList{"3/2017"});

        buscarCon([](TfrmBuscaExpediente* f) { QTest::keyClicks(f->edNumero(), "12"); }, false);
        QCOMPARE(numeros(listado()->qryDatos), QStringList{"3/2017"});

        r << mrOk;
        buscarCon([](TfrmBuscaExpediente* f) { QTest::keyClicks(f->edNumero(), "99"); });
        QCOMPARE(r.textos(), QStringList{kSinRegistros});
        QCOMPARE(listado()->qryDatos->totalFilas(), 0);

        personal.solosusexpedientes = "S";
        personal.CodUsuario = 5;
        buscarCon([](TfrmBuscaExpediente* f) {
            QVERIFY(!f->cbUsuario()->isEnabled());
            QVERIFY(!f->lblUsuario()->isEnabled());
            QTest::keyClicks(f->edAno(), "2017");
        });
        QCOMPARE(numeros(listado()->qryDatos), (QStringList{"5/2017", "3/2017"}));
        personal.solosusexpedientes = "N";
        personal.CodUsuario = 0;
    }

    // "&Alta" starts a case file of the listed type; "&Modificar" and a double click open the
    // current one; the list follows the case file window's saves and stands on its case file.
    void abrirYSeguirLaFicha()
    {
        prueba::Respuestas r;
        MostrarListadoExpedientes(2, "N");
        pulsar(listado(), "btnAlta");
        QVERIFY(ficha());
        QCOMPARE(ficha()->qryDatos->valor("CODTIPOEXPEDIENTE").toInt(), 2);
        QCOMPARE(ficha()->qryDatos->estado(), Consulta::Estado::Insertando);
        r << mrSi;
        ficha()->bCancelClick();
        QCOMPARE(r.textos(), QStringList{"¿Está seguro de cancelar los cambios?"});
        r.olvidar();
        ficha()->close();
        QTRY_VERIFY(!ficha());

        MostrarListadoExpedientes(1, "N");
        Consulta* q = listado()->qryDatos;
        const int codigo = m_codigos["3/2017"];
        QVERIFY(q->localizar("CODIGO", codigo));
        pulsar(listado(), "btnModificar");
        QVERIFY(ficha());
        QCOMPARE(ficha()->qryDatos->valor("CODIGO").toInt(), codigo);

        // The case file saved with another reference: the list is read again and stands on it.
        q->primero();
        auto* ref = ficha()->findChild<QLineEdit*>("edRefPropia");
        ref->setFocus();
        QTest::keyClicks(ref, "ref-9");
        emit ref->editingFinished();
        r << mrSi;
        ficha()->boton("bpost")->trigger();
        QCOMPARE(q->valor("CODIGO").toInt(), codigo);
        QCOMPARE(q->valor("REFPROPIA").toString(), QString("REF-9"));
        ficha()->close();
        QTRY_VERIFY(!ficha());

        // A double click on another row.
        const int otro = m_codigos["12/2016"];
        QVERIFY(q->localizar("CODIGO", otro));
        emit listado()->grDatos()->dobleClic(q->filaActual());
        QVERIFY(ficha());
        QCOMPARE(ficha()->qryDatos->valor("CODIGO").toInt(), otro);
    }

    // "&Imprimir" (a case-file template) and "&Mail" wait for the templates and mail windows;
    // once registered they get the current case file.
    void plantillaYMail()
    {
        MostrarListadoExpedientes(0, "N");
        QVERIFY(!listado()->boton("btnImprimir")->isEnabled());
        QVERIFY(!listado()->boton("btnMail")->isEnabled());
        QStringList llamadas;
        ServiciosExpediente& s = serviciosExpediente();
        s.BuscaPlantilla = [&](QString& campo, int fuente, bool& acepta) {
            llamadas << QString("plantilla %1 %2").arg(campo).arg(fuente);
            campo = "CARTA";
            acepta = true;
        };
        s.ejecutarInformePorNombre = [&](const QString& n, const QString& w, bool visible) {
            llamadas << QString("combinar %1 [%2] %3").arg(n, w).arg(visible);
        };
        s.MailDeExpediente = [&](int c) { llamadas << QString("mail %1").arg(c); };
        MostrarListadoExpedientes(0, "N");
        const int codigo = m_codigos["3/2017"];
        QVERIFY(listado()->qryDatos->localizar("CODIGO", codigo));
        pulsar(listado(), "btnImprimir");
        pulsar(listado(), "btnMail");
        const QString c = QString::number(codigo);
        QCOMPARE(llamadas, (QStringList{"plantilla NOMBRECORTO 57", "combinar CARTA [AND E.CODIGO = " + c + "] 0", "mail " + c}));
    }

    // The grid is exported whole into a temporary file of each format, opened with the
    // desktop's program.
    void exportar()
    {
        QStringList abiertos;
        plataforma::setAbridor([&](const QString& f) {
            abiertos << f;
            return true;
        });
        MostrarListadoExpedientes(0, "N");
        pulsar(listado(), "btnExcel");
        for (QAction* a : listado()->accionesExportar()) a->trigger();
        QCOMPARE(abiertos.size(), 5);
        QStringList extensiones;
        for (const QString& f : abiertos) extensiones << QFileInfo(f).suffix();
        QCOMPARE(extensiones, (QStringList{"xlsx", "xlsx", "html", "xml", "txt"}));
        QFile xlsx(abiertos[0]);
        QVERIFY(xlsx.open(QIODevice::ReadOnly));
        QCOMPARE(xlsx.read(2), QByteArray("PK"));
        for (int i = 2; i < 5; ++i) {
            QFile f(abiertos[i]);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString texto = QString::fromUtf8(f.readAll());
            QVERIFY2(texto.contains("GARCÍA LÓPEZ, ANA") && texto.contains("Cliente Principal"), qPrintable(abiertos[i]));
        }
    }

    // ------------------------------------------------------------ the main window's commands

    // "Exp.Abiertos" and "Exp.Cerrados" ask the type first (nothing without one); "Buscar
    // Expedientes" and "Estadisticas" show their windows.
    void ordenesDeLaVentanaPrincipal()
    {
        TMainForm w;
        w.show();
        auto orden = [&](const char* objeto) {
            QAction* a = w.acciones(QString::fromLatin1(objeto)).value(0);
            QVERIFY2(a && a->isEnabled(), objeto);
            a->trigger();
        };
        auto elegirTipo = [](const char* codigo, bool aceptar) {
            prueba::alAparecer<TfrmSeleccionaExpediente>([=](TfrmSeleccionaExpediente* f) {
                QTest::keyClicks(f->edCodigo(), codigo);
                (aceptar ? f->btnAceptar() : f->btnCancelar())->click();
            });
        };
        elegirTipo("2", false);
        orden("acExpedientesAbiertos");
        QVERIFY(!listado());
        elegirTipo("2", true);
        orden("acExpedientesAbiertos");
        QVERIFY(listado());
        QCOMPARE(numeros(listado()->qryDatos), QStringList{"4/2017"});
        elegirTipo("0", true);
        orden("acExpedientesCerrados");
        QCOMPARE(numeros(listado()->qryDatos), (QStringList{"120/2016", "5/2017"}));
        orden("acConsultarExpedientes");
        QVERIFY(VentanaAbierta<TfrmConsultaExp>("frmConsultaExp"));
        orden("acEstadisticas");
        QVERIFY(VentanaAbierta<TfrmGraficos>("frmGraficos"));
        for (QMdiSubWindow* sw : w.area()->subWindowList()) delete sw;
    }
};

PLEITORA_QTEST_MAIN(TstListados)
#include "tst_listados.moc"
