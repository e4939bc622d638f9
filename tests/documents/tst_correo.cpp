// The mail window end to end, offscreen over a real database and real SMTP servers on
// 127.0.0.1 (the test's own sinks, one of them with TLS): one message per recipient, each copy
// address receiving it once, attachments, what the send log shows, a refused copy, a silent
// server with the run's progress and cancelling while the windows stay alive, the case file's
// mail history, failures that reach nobody, the login refused without TLS and made over it, the
// entries into the window, message files and the signature, the desktop's mail program, the
// remembered choice and the accounts window.
#include "platform/disco_prueba.h"
#include "support/analisis_correo.h"
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"
#include "support/sumidero_smtp.h"
#include "support/sumidero_tls.h"

#include "casefiles/expedientes.h"
#include "core/servicios/serviciosexpediente.h"
#include "core/data/dm.h"
#include "core/report/frmimprimir.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"
#include "directories/partes.h"
#include "documents/correo.h"
#include "documents/correo_editor.h"
#include "documents/correo_frmconfiguramail.h"
#include "documents/correo_frmenviarmail.h"
#include "documents/correo_frmmail.h"
#include "documents/correo_frmseleccionamail.h"
#include "documents/correo_texto.h"
#include "platform/mime_escritorio.h"
#include "platform/smtp.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>

#include <algorithm>

namespace {

const QString kConfirmacion = QStringLiteral("El mail se ha enviado correctamente y se ha adjuntado al \r\nexpediente");
const QString kEntregado =
    QStringLiteral("El mail se ha entregado al programa de correo para que lo envíe y se ha adjuntado al \r\nexpediente");
const int kExpediente = 40;

void cuenta(int codigo, const QString& mail, const QString& servidor, const QString& autentificacion = "N",
            const QString& usuario = "", const QString& clave = "")
{
    dm->ejecutar("INSERT INTO CUENTASMAIL (CODIGO, NOMBREUSUARIO, MAIL, USUARIO, CONTRASENA, SERVIDOR_ENT, SERVIDOR_SAL, "
                 "AUTENTIFICACION) VALUES (:C, :N, :M, :U, :P, 'pop.ejemplo.es', :S, :A)",
                 {{"C", codigo}, {"N", "Bufete Núñez"}, {"M", mail}, {"U", usuario}, {"P", clave}, {"S", servidor}, {"A", autentificacion}});
}

QString local(const prueba::SumideroSmtp& s) { return QStringLiteral("127.0.0.1:%1").arg(s.puerto()); }

int puertoCerrado()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

// Answers the mail-program question with the program's own sender or the desktop's program.
void elegirPrograma(bool escritorio, bool* visto)
{
    prueba::alAparecer<TfrmSeleccionaMail>(
        [escritorio](TfrmSeleccionaMail* f) {
            (escritorio ? f->rbOutlook() : f->rbMorvastel())->setChecked(true);
            f->btnOk()->click();
        },
        visto);
}

// "Enviar" and, with the program's own sender, the end of the run (it goes on a thread of its
// own while the windows stay alive).
void enviar(TfrmMail* w, bool escritorio = false, bool esperar = true)
{
    bool visto = false;
    elegirPrograma(escritorio, &visto);
    QPointer<TfrmMail> p(w);
    w->accion("btnEnviar")->trigger();
    QVERIFY(visto);
    if (esperar) QTRY_VERIFY_WITH_TIMEOUT(!p || !p->enviando(), 60000);
}

QString texto(const QJsonValue& v) { return v.toString(); }

QByteArray leer(const QString& fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escribir(const QString& fichero, const QByteArray& datos)
{
    QFile f(fichero);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

// The accounts window's controls, by name.
struct Controles {
    explicit Controles(QWidget* f)
        : pcDatos(f->findChild<QTabWidget*>("pcDatos")), tsGenerales(f->findChild<QWidget*>("tsGenerales")),
          tsListado(f->findChild<QWidget*>("tsListado")), edNombreUsuario(f->findChild<QLineEdit*>("edNombreUsuario")),
          edMail(f->findChild<QLineEdit*>("edMail")), edUsuario(f->findChild<QLineEdit*>("edUsuario")),
          edContrasena(f->findChild<QLineEdit*>("edContrasena")), edServidorEnt(f->findChild<QLineEdit*>("edServidorEnt")),
          edServidorSal(f->findChild<QLineEdit*>("edServidorSal")), edAutUsuario(f->findChild<QLineEdit*>("edAutUsuario")),
          edAutContrasena(f->findChild<QLineEdit*>("edAutContrasena")),
          cbAutentificacion(f->findChild<QCheckBox*>("cbAutentificacion")), grCuentas(f->findChild<QTableView*>("grCuentas"))
    {
    }
    QTabWidget* pcDatos;
    QWidget *tsGenerales, *tsListado;
    QLineEdit *edNombreUsuario, *edMail, *edUsuario, *edContrasena, *edServidorEnt, *edServidorSal, *edAutUsuario,
        *edAutContrasena;
    QCheckBox* cbAutentificacion;
    QTableView* grCuentas;
};

} // namespace

class PruebaCorreo : public QObject {
    Q_OBJECT

    QMainWindow* m_principal = nullptr;
    QMdiArea* m_area = nullptr;
    std::unique_ptr<prueba::BaseDatosPrueba> bd;
    std::unique_ptr<QTemporaryDir> dir;

    TfrmMail* mail() { return VentanaMail(); }
    TfrmEnviarMail* registro()
    {
        const auto l = m_principal->findChildren<TfrmEnviarMail*>();
        return l.isEmpty() ? nullptr : l.last();
    }
    int filasMail() { return dm->escalar("SELECT COUNT(*) FROM EXPEDIENTES_MAIL").toInt(); }
    // The composer is freed once the events of its closing have run.
    void esperarCierre()
    {
        QTRY_VERIFY(mail() == nullptr);
    }

private slots:
    void initTestCase()
    {
        m_principal = new QMainWindow;
        m_area = new QMdiArea;
        m_principal->setCentralWidget(m_area);
        m_principal->resize(1200, 850);
        m_principal->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_principal));
        setAreaMdi(m_area);
    }
    void cleanupTestCase() { delete m_principal; }
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        RutaAplicacion = dir->filePath("programa");
        QDir().mkpath(RutaAplicacion);
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO) VALUES (40, 1, 2024)");
        dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO) VALUES (41, 2, 2024)");
    }
    void cleanup()
    {
        for (QMdiSubWindow* sw : m_area->subWindowList()) delete sw;
        qDeleteAll(m_principal->findChildren<TfrmEnviarMail*>());
        setSeleccionarDestinatarios(nullptr);
        plataforma::setProgramaCorreo(QString());
        serviciosExpediente() = ServiciosExpediente{};
        serviciosPartes() = ServiciosPartes{};
        mensajes::setRespondedor(nullptr);
        bd.reset();
        dir.reset();
    }

    // ------------------------------------------------------------ the program's own sender

    // Three addresses with "; " and ";;" between them give three messages, each with only its
    // own address; the copy goes with the first, so it arrives once; subject, body and both
    // attachments arrive intact; the log shows one line per address between its opening and
    // closing lines.
    void unMensajePorDestinatarioConCopiaYAdjuntos()
    {
        prueba::SumideroSmtp sumidero;
        cuenta(1, "despacho@ejemplo.es", local(sumidero));
        prueba::Respuestas r;
        MostrarMail();
        TfrmMail* w = mail();
        QVERIFY(w);
        QCOMPARE(w->ccodexpediente, 0);
        QCOMPARE(w->edCuenta()->clave().toInt(), 1);
        w->edDestinatario()->setText("ana@ejemplo.es; luis@ejemplo.es;;eva@ejemplo.es");
        w->edCC()->setText("procurador@ejemplo.org");
        const QString asunto = "Señalamiento: vista del juicio nº 123/2024 — citación";
        w->edAsunto()->setText(asunto);
        w->Editor()->setHTML("<p>Estimado cliente: le adjuntamos la <b>resolución</b>. Un saludo, Núñez.</p>");
        const QByteArray pdf = QByteArray("%PDF-1.4\n") + QByteArray(3000, '\xE7');
        escribir(dir->filePath("Resolución nº 12.pdf"), pdf);
        escribir(dir->filePath("minuta año.txt"), "Honorarios: 1.200,00 €\n");
        w->anadirAdjunto(dir->filePath("Resolución nº 12.pdf"));
        w->anadirAdjunto(dir->filePath("minuta año.txt"));

        enviar(w);

        QVERIFY(sumidero.esperar(3));
        const auto recibidos = sumidero.recibidos();
        QCOMPARE(recibidos.size(), 3);
        const QStringList para = {"ana@ejemplo.es", "luis@ejemplo.es", "eva@ejemplo.es"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(recibidos[i].de, QString("despacho@ejemplo.es"));
            QCOMPARE(recibidos[i].para, i == 0 ? QStringList({para[i], "procurador@ejemplo.org"}) : QStringList{para[i]});
            QString error;
            const QJsonObject a = prueba::analizarCorreo(recibidos[i].datos, &error);
            QVERIFY2(!a.isEmpty(), qPrintable(error));
            QCOMPARE(a.value("para").toArray().size(), 1);
            QCOMPARE(texto(a.value("para")[0]["correo"]), para[i]);
            QCOMPARE(a.value("cc").toArray().size(), i == 0 ? 1 : 0);
            if (i == 0) QCOMPARE(texto(a.value("cc")[0]["correo"]), QString("procurador@ejemplo.org"));
            QCOMPARE(texto(a.value("de")[0]["nombre"]), QString("Bufete Núñez"));
            QCOMPARE(texto(a.value("asunto")), asunto);
            const QJsonArray hojas = prueba::hojasCorreo(a.value("estructura").toObject());
            QCOMPARE(hojas.size(), 4);
            QCOMPARE(texto(hojas[0]["tipo"]), QString("text/plain"));
            QVERIFY(texto(hojas[0]["texto"]).contains("le adjuntamos la resolución. Un saludo, Núñez."));
            QCOMPARE(texto(hojas[1]["tipo"]), QString("text/html"));
            QVERIFY(texto(hojas[1]["texto"]).contains("resolución"));
            QCOMPARE(texto(hojas[2]["nombre"]), QString("Resolución nº 12.pdf"));
            QCOMPARE(QByteArray::fromBase64(hojas[2]["datos"].toString().toLatin1()), pdf);
            QCOMPARE(texto(hojas[3]["nombre"]), QString("minuta año.txt"));
            QCOMPARE(QByteArray::fromBase64(hojas[3]["datos"].toString().toLatin1()), QByteArray("Honorarios: 1.200,00 €\n"));
        }
        TfrmEnviarMail* log = registro();
        QVERIFY(log);
        QCOMPARE(log->lineas(), QStringList({"Iniciando envío...", "ana@ejemplo.es=> Envío correcto ",
                                             "procurador@ejemplo.org=> Envío correcto (copia)",
                                             "luis@ejemplo.es=> Envío correcto ", "eva@ejemplo.es=> Envío correcto ",
                                             "Sesión finalizada"}));
        QVERIFY(!log->btnCerrar()->isHidden());
        QVERIFY(log->btnCancelar()->isHidden());
        QVERIFY(log->Progreso()->isHidden());
        QVERIFY(log->isVisible());
        // No case file: nothing logged, the window stays, nobody was asked anything.
        QCOMPARE(filasMail(), 0);
        QCOMPARE(mail(), w);
        QVERIFY(r.textos().isEmpty());
        log->btnCerrar()->click();
        QTRY_VERIFY(registro() == nullptr);
    }

    // A case file's mail is logged once, its texts cut to 200 characters and its body the HTML
    // sent; the confirmation closes the window, and the open case file's mail list shows it.
    void correoDeExpedienteSeRegistraYCierra()
    {
        prueba::SumideroSmtp sumidero;
        cuenta(1, "despacho@ejemplo.es", local(sumidero));
        prueba::Respuestas r({mrOk});
        AbrirExpediente(kExpediente);
        QWidget* expediente = VentanaAbierta("frmExpedientesAbiertos");
        QVERIFY(expediente);
        Consulta* qryMail = expediente->findChild<Consulta*>("qryMail");
        QVERIFY(qryMail && qryMail->activa());
        QCOMPARE(qryMail->totalFilas(), 0);
        MailDeExpediente(kExpediente);
        TfrmMail* w = mail();
        QVERIFY(w);
        QCOMPARE(w->ccodexpediente, kExpediente);
        const QString para = "ana@ejemplo.es" + QString(250, ';');
        QStringList copias;
        for (int i = 0; i < 12; ++i) copias << QStringLiteral("copia%1@ejemplo.es").arg(i, 2, 10, QChar('0'));
        const QString asunto = QString("Asunto largo: ñ ").repeated(20);
        w->edDestinatario()->setText(para);
        w->edCC()->setText(copias.join("; "));
        w->edAsunto()->setText(asunto);
        w->Editor()->setHTML("<p>Texto del correo con eñe</p>");
        const QString html = w->Editor()->DocumentHTML();

        enviar(w);

        QVERIFY(sumidero.esperar(1));
        QCOMPARE(sumidero.recibidos().size(), 1);
        QCOMPARE(sumidero.recibidos()[0].para.size(), 13);
        QCOMPARE(r.textos(), QStringList({kConfirmacion}));
        QCOMPARE(r.ultimo().tipo, int(mtInformacion));
        esperarCierre();
        // What another workstation sees: the row is committed.
        auto otra = bd->segundaConexion();
        const QVariantMap fila = otra->primeraFila("SELECT * FROM EXPEDIENTES_MAIL");
        QCOMPARE(otra->escalar("SELECT COUNT(*) FROM EXPEDIENTES_MAIL").toInt(), 1);
        QCOMPARE(fila.value("CODEXPEDIENTE").toInt(), kExpediente);
        QCOMPARE(fila.value("ASUNTO").toString(), asunto.left(200));
        QCOMPARE(fila.value("DESTINATARIOS").toString(), para.left(200));
        QCOMPARE(fila.value("CC").toString(), copias.join("; ").left(200));
        QCOMPARE(fila.value("FECHA").toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        QCOMPARE(correo::DecodificarTexto(fila.value("DOCUMENTO").toByteArray()), html);
        QCOMPARE(registro()->lineas().last(), QString("Sesión finalizada"));
        // The open case file lists the mail at once.
        QCOMPARE(qryMail->totalFilas(), 1);
        QCOMPARE(qryMail->valor("ASUNTO").toString(), asunto.left(200));
    }

    // Nothing went out: the log says why for each address and still closes its session; the case
    // file logs nothing, nobody is told it worked and the window stays to be put right.
    void fallosQueNoLleganANadie_data()
    {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("error");
        QTest::newRow("conexión rechazada") << 0 << "No se ha podido conectar con el servidor de correo 127.0.0.1:";
        // A server without TLS never gets the login.
        QTest::newRow("usuario sin cifrado") << 1 << "no ofrece conexión cifrada (STARTTLS)";
        QTest::newRow("dirección imposible") << 2 << "Dirección de correo no válida: ana en ejemplo.es";
    }
    void fallosQueNoLleganANadie()
    {
        QFETCH(int, caso);
        QFETCH(QString, error);
        prueba::SumideroSmtp sumidero({.usuario = "ana", .clave = "buena"});
        if (caso == 0) cuenta(1, "despacho@ejemplo.es", QStringLiteral("127.0.0.1:%1").arg(puertoCerrado()));
        else cuenta(1, "despacho@ejemplo.es", local(sumidero), "N", "ana", caso == 1 ? "mala" : "buena");
        prueba::Respuestas r;
        MailDeExpediente(kExpediente);
        TfrmMail* w = mail();
        const QString direccion = caso == 2 ? "ana en ejemplo.es" : "ana@ejemplo.es";
        w->edDestinatario()->setText(direccion);
        w->edAsunto()->setText("Asunto");

        enviar(w);

        TfrmEnviarMail* log = registro();
        QVERIFY(log);
        const QStringList lineas = log->lineas();
        QCOMPARE(lineas.size(), 3);
        QCOMPARE(lineas.first(), QString("Iniciando envío..."));
        QVERIFY2(lineas[1].startsWith(direccion + "=> "), qPrintable(lineas[1]));
        QVERIFY2(lineas[1].contains(error), qPrintable(lineas[1]));
        QVERIFY(!lineas[1].contains("Envío correcto"));
        QCOMPARE(lineas.last(), QString("Sesión finalizada"));
        QVERIFY(!log->btnCerrar()->isHidden());
        QCOMPARE(filasMail(), 0);
        QVERIFY(r.textos().isEmpty());
        QCOMPARE(mail(), w);
        QVERIFY(sumidero.recibidos().isEmpty());
        for (const QByteArray& l : sumidero.lineas()) QVERIFY2(!l.toUpper().startsWith("AUTH"), l.constData());
    }

    // Some went out and some did not: the mail is logged, the user is told which failed, and the
    // window stays.
    void envioParcial()
    {
        prueba::SumideroSmtp sumidero({.rechazarRcpt = "nadie@ejemplo.es"});
        cuenta(1, "despacho@ejemplo.es", local(sumidero));
        prueba::Respuestas r({mrOk});
        MailDeExpediente(kExpediente);
        TfrmMail* w = mail();
        w->edDestinatario()->setText("nadie@ejemplo.es;ana@ejemplo.es");
        w->edAsunto()->setText("Asunto");
        enviar(w);
        QCOMPARE(sumidero.recibidos().size(), 1);
        const QStringList lineas = registro()->lineas();
        QVERIFY(lineas[1].startsWith("nadie@ejemplo.es=> ") && lineas[1].contains("550"));
        QCOMPARE(lineas[2], QString("ana@ejemplo.es=> Envío correcto "));
        QCOMPARE(filasMail(), 1);
        QCOMPARE(r.textos(), QStringList({"El mail se ha adjuntado al expediente, pero no se ha podido enviar a: \r\nnadie@ejemplo.es"}));
        QCOMPARE(mail(), w);
    }

    // An account that needs authentication sends through the office's server, port and login,
    // not through its own outgoing server; the login goes over TLS.
    void autentificacionUsaElServidorDeLaEmpresa()
    {
        prueba::SumideroSmtp propio;
        prueba::SumideroTls oficina(prueba::SumideroTls::Modo::StartTls, "oficina", "clave ñ");
        QVERIFY2(oficina.listo(), qPrintable(oficina.error()));
        plataforma::smtp::setCertificadosCA(oficina.certificado());
        cuenta(1, "despacho@ejemplo.es", local(propio), "S", "ana", "x");
        dm->ejecutar("UPDATE EMPRESA SET M_HOST = ' 127.0.0.1 ', M_PORT = :P, M_USERNAME = 'oficina', M_CLAVE = 'clave ñ'",
                     {{"P", oficina.puerto()}});
        prueba::Respuestas r;
        MostrarMail();
        TfrmMail* w = mail();
        w->edDestinatario()->setText("ana@ejemplo.es");
        w->edAsunto()->setText("Asunto");
        enviar(w);
        plataforma::smtp::setCertificadosCA(QString());
        QVERIFY(oficina.esperar(1));
        QCOMPARE(oficina.recibidos()[0].usuario, QString("oficina"));
        QVERIFY(oficina.recibidos()[0].cifrado);
        QCOMPARE(propio.conexiones(), 0);
        QCOMPARE(registro()->lineas()[1], QString("ana@ejemplo.es=> Envío correcto "));
    }

    // A copy address the server refuses: the others still get the message, the log says which
    // one was refused, and the case file's confirmation names it.
    void unaCopiaRechazada()
    {
        prueba::SumideroSmtp sumidero({.rechazarRcpt = "mala@ejemplo.es"});
        cuenta(1, "despacho@ejemplo.es", local(sumidero));
        prueba::Respuestas r({mrOk});
        MailDeExpediente(kExpediente);
        TfrmMail* w = mail();
        w->edDestinatario()->setText("ana@ejemplo.es;luis@ejemplo.es");
        w->edCC()->setText("buena@ejemplo.es; mala@ejemplo.es");
        w->edAsunto()->setText("Asunto");
        enviar(w);
        QVERIFY(sumidero.esperar(2));
        const auto recibidos = sumidero.recibidos();
        QCOMPARE(recibidos.size(), 2);
        QCOMPARE(recibidos[0].para, QStringList({"ana@ejemplo.es", "buena@ejemplo.es"}));
        QCOMPARE(recibidos[1].para, QStringList({"luis@ejemplo.es"}));
        const QStringList lineas = registro()->lineas();
        QCOMPARE(lineas.size(), 6);
        QCOMPARE(lineas[1], QString("ana@ejemplo.es=> Envío correcto "));
        QCOMPARE(lineas[2], QString("buena@ejemplo.es=> Envío correcto (copia)"));
        QCOMPARE(lineas[3], QString("mala@ejemplo.es=> Rechazado por el servidor de correo (550 5.1.1 User unknown)"));
        QCOMPARE(lineas[4], QString("luis@ejemplo.es=> Envío correcto "));
        QCOMPARE(filasMail(), 1);
        QCOMPARE(r.textos(), QStringList({"El mail se ha adjuntado al expediente, pero no se ha podido enviar a: \r\nmala@ejemplo.es"}));
    }

    // A server that says nothing: the run shows its progress, the windows keep working (timers
    // fire, boxes take text), and "Cancelar" ends it: every address is told cancelled, nothing
    // is logged in the case file and the window stays.
    void servidorMudoConProgresoYCancelacion()
    {
        prueba::SumideroSmtp sumidero({.mudo = true});
        cuenta(1, "despacho@ejemplo.es", local(sumidero));
        prueba::Respuestas r;
        MailDeExpediente(kExpediente);
        TfrmMail* w = mail();
        w->edDestinatario()->setText("ana@ejemplo.es;luis@ejemplo.es");
        w->edAsunto()->setText("Asunto");
        enviar(w, false, false);
        QVERIFY(w->enviando());
        TfrmEnviarMail* log = registro();
        QVERIFY(log);
        QTRY_COMPARE(log->lblProgreso()->text(), QString("Enviando el mensaje 1 de 2"));
        QVERIFY(log->Progreso()->isVisible());
        QVERIFY(log->btnCancelar()->isVisible());
        QVERIFY(log->btnCerrar()->isHidden());
        QVERIFY(!w->accion("btnEnviar")->isEnabled());
        // The window's thread is free meanwhile.
        bool disparado = false;
        QTimer::singleShot(50, [&] { disparado = true; });
        QTRY_VERIFY(disparado);
        w->edAsunto()->setText("Otro asunto");
        QCOMPARE(w->edAsunto()->text(), QString("Otro asunto"));
        QVERIFY(w->enviando());
        // Closing is refused while it sends.
        QVERIFY(!w->close());

        log->btnCancelar()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w->enviando(), 15000);
        QCOMPARE(log->lineas(), QStringList({"Iniciando envío...", "ana@ejemplo.es=> Envío cancelado",
                                             "luis@ejemplo.es=> Envío cancelado", "Sesión finalizada"}));
        QVERIFY(!log->btnCerrar()->isHidden());
        QCOMPARE(filasMail(), 0);
        QVERIFY(r.textos().isEmpty());
        QCOMPARE(mail(), w);
        QVERIFY(w->accion("btnEnviar")->isEnabled());
    }

    // Account, recipient and subject are checked in that order, each with its own warning and
    // the focus on its box; nothing is asked or sent while one is missing.
    void validacionesEnOrden()
    {
        prueba::SumideroSmtp sumidero;
        prueba::Respuestas r({mrOk});
        MostrarMail();
        TfrmMail* w = mail();
        QVERIFY(w->edCuenta()->clave().isNull());
        w->edDestinatario()->setText("ana@ejemplo.es");
        w->edAsunto()->setText("Asunto");
        w->accion("btnEnviar")->trigger();
        QCOMPARE(r.ultimo().texto, QString("Debe seleccionar una cuenta"));
        QCOMPARE(r.ultimo().tipo, int(mtAtencion));
        QCOMPARE(w->focusWidget(), w->edCuenta());

        cuenta(1, "despacho@ejemplo.es", local(sumidero));
        w->ponerCuenta();
        struct Caso {
            QString para, asunto, mensaje;
            QWidget* foco;
        };
        const Caso casos[] = {{"  ", "Asunto", "Debe indicar el destinatario", w->edDestinatario()},
                              {"ana@ejemplo.es", " ", "Debe indicar el asunto", w->edAsunto()}};
        for (const Caso& c : casos) {
            r << mrOk;
            w->edDestinatario()->setText(c.para);
            w->edAsunto()->setText(c.asunto);
            w->accion("btnEnviar")->trigger();
            QCOMPARE(r.ultimo().texto, c.mensaje);
            QCOMPARE(w->focusWidget(), c.foco);
        }
        QCOMPARE(r.textos().size(), 3);
        QVERIFY(registro() == nullptr);
        QCOMPARE(sumidero.conexiones(), 0);
    }

    // ------------------------------------------------------------ the entries

    // MostrarMail and MailADestinatario take the open window as it is (a draft is never lost to
    // the signature); the case file entries replace it; an empty address does nothing; the
    // account is the first by address; only the entries without a body file take the signature.
    void entradasNuevasYReutilizadas()
    {
        cuenta(2, "zeta@ejemplo.es", "smtp.ejemplo.es");
        cuenta(1, "abogada@ejemplo.es", "smtp.ejemplo.es");
        escribir(TfrmMail::ficheroFirma(), correo::CodificarFirma("<p>Firma: Ana Núñez, abogada</p>"));
        prueba::Respuestas r;

        MostrarMail();
        TfrmMail* w = mail();
        QVERIFY(w);
        QCOMPARE(w->edCuenta()->clave().toInt(), 1);
        QCOMPARE(w->edCuenta()->currentText(), QString("abogada@ejemplo.es"));
        QCOMPARE(w->Editor()->DocumentText(), QString("Firma: Ana Núñez, abogada"));
        QVERIFY(w->windowState() & Qt::WindowMaximized || w->parentWidget()->windowState() & Qt::WindowMaximized);
        w->edAsunto()->setText("borrador");
        w->Editor()->setHTML("<p>Borrador a medias</p>");

        MostrarMail();
        QCOMPARE(mail(), w);
        QCOMPARE(w->edAsunto()->text(), QString("borrador"));
        QCOMPARE(w->Editor()->DocumentText(), QString("Borrador a medias"));

        MailADestinatario("   ");
        QCOMPARE(mail(), w);
        QCOMPARE(w->edDestinatario()->text(), QString());
        MailADestinatario("  luis@ejemplo.es ");
        QCOMPARE(mail(), w);
        QCOMPARE(w->edDestinatario()->text(), QString("luis@ejemplo.es"));
        QCOMPARE(w->ccodexpediente, 0);

        MailDeExpediente(kExpediente);
        QTRY_VERIFY(m_area->subWindowList().size() == 1);
        TfrmMail* nueva = mail();
        QVERIFY(nueva && nueva != w);
        QCOMPARE(nueva->ccodexpediente, kExpediente);
        QCOMPARE(nueva->edAsunto()->text(), QString());
        QCOMPARE(nueva->Editor()->DocumentText(), QString("Firma: Ana Núñez, abogada"));

        // A predefined action's mail template: its body, no signature.
        escribir(dir->filePath("plantilla.wrl"), "<html><body><p>Le recordamos su cita del d\xED" "a 5.</p></body></html>\r\n");
        MailConPlantilla(41, "cliente@ejemplo.es", "copia@ejemplo.es", dir->filePath("plantilla.wrl"), "Recordatorio");
        TfrmMail* p = mail();
        QCOMPARE(p->ccodexpediente, 41);
        QCOMPARE(p->edDestinatario()->text(), QString("cliente@ejemplo.es"));
        QCOMPARE(p->edCC()->text(), QString("copia@ejemplo.es"));
        QCOMPARE(p->edAsunto()->text(), QString("Recordatorio"));
        QCOMPARE(p->Editor()->DocumentText(), QString("Le recordamos su cita del día 5."));
        QCOMPARE(p->edCuenta()->clave().toInt(), 1);

        // A template that is not there: said, and the window still open with its fields.
        r << mrOk;
        MailConPlantilla(41, "cliente@ejemplo.es", "", "X:\\plantillas\\cita.wrl", "Recordatorio");
        QCOMPARE(r.ultimo().texto, QString("No se encuentra el fichero X:\\plantillas\\cita.wrl"));
        QVERIFY(mail());
        QCOMPARE(mail()->edDestinatario()->text(), QString("cliente@ejemplo.es"));
    }

    // A logged mail opened again from the case file's history: its fields and its body, stored
    // as UTF-8 or as the wide text of earlier versions; the registered service finds the case
    // file the logged row belongs to. The other registered services open the window too.
    void serviciosRegistrados()
    {
        cuenta(1, "despacho@ejemplo.es", "smtp.ejemplo.es");
        RegistrarServiciosCorreo();
        const QString cuerpo = "<html><body><p>Envío del escrito de demanda, señor Peña.</p></body></html>";
        QByteArray ancho;
        for (QChar c : cuerpo) ancho.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
        dm->ejecutar("INSERT INTO EXPEDIENTES_MAIL (CODIGO, CODEXPEDIENTE, FECHA, ASUNTO, DOCUMENTO, DESTINATARIOS, CC) "
                     "VALUES (77, 41, 'TODAY', 'Demanda', :D, 'ana@ejemplo.es', 'cc@ejemplo.es')",
                     {{"D", ancho}});
        for (const QByteArray& documento : {ancho, cuerpo.toUtf8()}) {
            serviciosExpediente().AbrirMailGuardado(77, "ana@ejemplo.es", "cc@ejemplo.es", documento, "Demanda");
            TfrmMail* w = mail();
            QVERIFY(w);
            QCOMPARE(w->ccodexpediente, 41);
            QCOMPARE(w->edDestinatario()->text(), QString("ana@ejemplo.es"));
            QCOMPARE(w->edCC()->text(), QString("cc@ejemplo.es"));
            QCOMPARE(w->edAsunto()->text(), QString("Demanda"));
            QCOMPARE(w->Editor()->DocumentText(), QString("Envío del escrito de demanda, señor Peña."));
        }
        QCOMPARE(ExpedienteDeMail(77), 41);
        QCOMPARE(ExpedienteDeMail(78), 0);
        serviciosExpediente().MailDeExpediente(kExpediente);
        QCOMPARE(mail()->ccodexpediente, kExpediente);
        // The party windows' mail button: the question, then the window addressed to the party.
        bool visto = false;
        elegirPrograma(false, &visto);
        QVERIFY(!serviciosPartes().PreguntaUsaOutlook());
        QVERIFY(visto);
        serviciosPartes().MailADestinatario(" parte@ejemplo.es ");
        QCOMPARE(mail()->edDestinatario()->text(), QString("parte@ejemplo.es"));

        // The report preview's "Enviar por correo": the report's PDF attached in the open mail
        // window, the subject taken from the report when the window has none.
        informe::DocumentoInforme d;
        d.titulo = "Listado de actuaciones";
        d.paginas.resize(1);
        informe::ElementoInforme e;
        e.texto = "Actuación 1";
        e.rect = QRectF(10, 10, 80, 5);
        d.paginas[0].elementos.push_back(e);
        TfrmImprimir previo;
        previo.setDocumento(d);
        QVERIFY(previo.enviarPorCorreo());
        TfrmMail* w = mail();
        QCOMPARE(w->adjuntos().size(), 1);
        QCOMPARE(QFileInfo(w->adjuntos()[0]).fileName(), QString("Listado de actuaciones.pdf"));
        QVERIFY(leer(w->adjuntos()[0]).startsWith("%PDF"));
        QCOMPARE(w->edAsunto()->text(), QString("Listado de actuaciones"));
        QCOMPARE(w->edDestinatario()->text(), QString("parte@ejemplo.es")); // the draft kept
        setEnvioCorreoInforme(nullptr);
    }

    // ------------------------------------------------------------ files and attachments

    // The signature is written as UTF-8 with its mark and comes back with "Crear la firma"; a
    // message file written through "Grabar" and read through "Cargar" gives the same document.
    void firmaYFicherosDeMensaje()
    {
        prueba::Respuestas r({mrOk});
        MostrarMail();
        TfrmMail* w = mail();
        w->Editor()->setHTML("<p>Ana <b>Núñez</b> — Abogada</p>");
        const QString firma = w->Editor()->allHTML();
        w->accion("mnGuardarFirma")->trigger();
        QCOMPARE(r.textos(), QStringList({"Firma guardada correctamente"}));
        QCOMPARE(leer(TfrmMail::ficheroFirma()), correo::CodificarFirma(firma));
        w->Editor()->limpiar();
        w->accion("mnCrearFirma")->trigger();
        QCOMPARE(w->Editor()->allHTML(), firma);

        w->Editor()->setHTML("<p>Mensaje tipo: <i>señalamiento</i> del juicio.</p><ul><li>uno</li></ul>");
        const QString documento = w->Editor()->allHTML();
        const QString fichero = dir->filePath("mensaje.wrl");
        prueba::alAparecer<QFileDialog>([&](QFileDialog* d) {
            d->selectFile(fichero);
            static_cast<QDialog*>(d)->accept();
        });
        w->accion("btnGrabar")->trigger();
        QCOMPARE(leer(fichero), correo::CodificarWrl(documento));
        w->Editor()->limpiar();
        prueba::alAparecer<QFileDialog>([&](QFileDialog* d) {
            d->selectFile(fichero);
            static_cast<QDialog*>(d)->accept();
        });
        w->accion("btnCargar")->trigger();
        QCOMPARE(w->Editor()->allHTML(), documento);

        // A file that cannot be written: the plain message box with the reason.
        r << mrOk;
        QVERIFY(!w->grabarMensaje(dir->filePath("no/existe/mensaje.wrl")));
        QVERIFY(r.ultimo().simple);
        QVERIFY(r.ultimo().texto.startsWith("No se ha podido grabar el fichero"));

        // A draft saved over an earlier one on a full disk, then into a read-only folder (a tmpfs
        // the test mounts): the reason, and the earlier draft as it was.
        prueba::DiscoPrueba disco;
        if (!disco.montado()) QSKIP(qPrintable(disco.motivo()));
        const QString borrador = disco.ruta("borrador.wrl");
        QVERIFY(prueba::escribirFichero(borrador, "el borrador de antes"));
        for (const prueba::FalloDisco fallo : {prueba::FalloDisco::Lleno, prueba::FalloDisco::SoloLectura}) {
            QVERIFY(prueba::prepararFallo(disco, fallo));
            r << mrOk;
            QVERIFY(!w->grabarMensaje(borrador));
            QCOMPARE(r.ultimo().texto, QStringLiteral("No se ha podido grabar el fichero %1: %2").arg(borrador, prueba::motivoFallo(fallo)));
            QCOMPARE(prueba::leerFichero(borrador), QByteArray("el borrador de antes"));
            QCOMPARE(disco.nombres(), QSet<QString>{"borrador.wrl"});
        }
    }

    // "Quitar" removes the selected attachment, or the first when none is selected; an empty list
    // is left alone. "Adjuntos" adds the chosen file's full path.
    void adjuntos()
    {
        prueba::Respuestas r;
        MostrarMail();
        TfrmMail* w = mail();
        for (const char* n : {"a.pdf", "b.pdf", "c.pdf"}) escribir(dir->filePath(n), "x");
        for (const char* n : {"a.pdf", "b.pdf"}) w->anadirAdjunto(dir->filePath(n));
        prueba::alAparecer<QFileDialog>([&](QFileDialog* d) {
            d->selectFile(dir->filePath("c.pdf"));
            static_cast<QDialog*>(d)->accept();
        });
        w->accion("btnAdjuntos")->trigger();
        QCOMPARE(w->adjuntos(), QStringList({dir->filePath("a.pdf"), dir->filePath("b.pdf"), dir->filePath("c.pdf")}));
        w->edAdjunto()->clearSelection();
        w->btnQuitarAdjunto()->click();
        QCOMPARE(w->adjuntos(), QStringList({dir->filePath("b.pdf"), dir->filePath("c.pdf")}));
        w->edAdjunto()->item(1)->setSelected(true);
        w->btnQuitarAdjunto()->click();
        QCOMPARE(w->adjuntos(), QStringList({dir->filePath("b.pdf")}));
        w->btnQuitarAdjunto()->click();
        w->btnQuitarAdjunto()->click();
        QVERIFY(w->adjuntos().isEmpty());

        // A file gone before sending: that message fails with the reason.
        prueba::SumideroSmtp sumidero;
        cuenta(1, "despacho@ejemplo.es", local(sumidero));
        w->ponerCuenta();
        w->anadirAdjunto(dir->filePath("borrado.pdf"));
        w->edDestinatario()->setText("ana@ejemplo.es");
        w->edAsunto()->setText("Asunto");
        enviar(w);
        QVERIFY(registro()->lineas()[1].startsWith("ana@ejemplo.es=> No se puede leer el fichero adjunto"));
        QCOMPARE(sumidero.conexiones(), 0);
    }

    // "Destinatarios" replaces the To box with the chosen addresses joined by ";"; without a
    // picker the command is off.
    void destinatariosElegidos()
    {
        prueba::Respuestas r;
        MostrarMail();
        QVERIFY(!mail()->accion("btnDestinatarios")->isEnabled());
        mail()->btnCerrarClick();
        esperarCierre();
        setSeleccionarDestinatarios([](QStringList& l) { l << "ana@ejemplo.es" << "luis@ejemplo.es"; });
        MostrarMail();
        TfrmMail* w = mail();
        QVERIFY(w->accion("btnDestinatarios")->isEnabled());
        w->edDestinatario()->setText("antes@ejemplo.es");
        w->accion("btnDestinatarios")->trigger();
        QCOMPARE(w->edDestinatario()->text(), QString("ana@ejemplo.es;luis@ejemplo.es"));
    }

    // ------------------------------------------------------------ the desktop's mail program

    void programaDeCorreoDelEscritorio()
    {
        cuenta(1, "despacho@ejemplo.es", "smtp.ejemplo.es");
        prueba::Respuestas r({mrOk});
        MailDeExpediente(kExpediente);
        TfrmMail* w = mail();
        w->edDestinatario()->setText("ana@ejemplo.es;luis@ejemplo.es");
        w->edCC()->setText("cc@ejemplo.es");
        w->edAsunto()->setText("Señalamiento");
        w->Editor()->setHTML("<p>Línea uno</p><p>Línea dos</p>");
        escribir(dir->filePath("escrito.pdf"), "%PDF");
        w->anadirAdjunto(dir->filePath("escrito.pdf"));

        // The program cannot be found: said in the plain box, nothing handed over, nothing logged.
        plataforma::setProgramaCorreo(dir->filePath("no-existe"));
        enviar(w, true);
        QCOMPARE(r.textos(), QStringList({"No se ha podido iniciar Microsoft Outlook"}));
        QVERIFY(r.ultimo().simple);
        QCOMPARE(filasMail(), 0);
        QCOMPARE(mail(), w);

        // A stand-in for xdg-email that writes down its arguments.
        const QString llamadas = dir->filePath("llamadas");
        const QString programa = dir->filePath("xdg-email");
        escribir(programa, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\037' \"$a\" >> '%1'; done\nprintf '\\036' >> '%1'\n")
                               .arg(llamadas)
                               .toUtf8());
        QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        plataforma::setProgramaCorreo(programa);
        r.olvidar();
        r << mrOk;
        enviar(w, true);
        QTRY_COMPARE(leer(llamadas).count('\x1e'), 2);
        const QList<QByteArray> veces = leer(llamadas).split('\x1e');
        // The two hand-overs may finish in either order: each is told apart by its recipient.
        QList<QStringList> llamadasPorDestinatario;
        for (int i = 0; i < 2; ++i) llamadasPorDestinatario << QString::fromUtf8(veces[i]).split(QChar(0x1F), Qt::SkipEmptyParts);
        std::sort(llamadasPorDestinatario.begin(), llamadasPorDestinatario.end(),
                  [](const QStringList& a, const QStringList& b) { return a.value(a.size() - 1) < b.value(b.size() - 1); });
        for (int i = 0; i < 2; ++i) {
            const QStringList& args = llamadasPorDestinatario[i];
            // The copy goes with the first message only.
            QStringList esperado = {"--utf8", "--cc", "cc@ejemplo.es", "--subject", "Señalamiento", "--body",
                                    "Línea uno\nLínea dos", "--attach", dir->filePath("escrito.pdf"), "ana@ejemplo.es"};
            if (i == 1) {
                esperado.remove(1, 2);
                esperado.last() = "luis@ejemplo.es";
            }
            QCOMPARE(args, esperado);
        }
        // Handed over, not sent: the mail program sends it.
        QCOMPARE(r.textos(), QStringList({kEntregado}));
        QCOMPARE(filasMail(), 1);
        QVERIFY(registro() == nullptr); // the send log belongs to the program's own sender
        esperarCierre();

        // A hand-over that fails stops there: the mail is logged for the one handed over, and the
        // user hears which addresses got nothing.
        r.olvidar();
        r << mrOk << mrOk;
        MailDeExpediente(41);
        w = mail();
        w->edDestinatario()->setText("ana@ejemplo.es;mal dirección;luis@ejemplo.es");
        w->edAsunto()->setText("Aviso");
        enviar(w, true);
        QTRY_COMPARE(leer(llamadas).count('\x1e'), 3);
        QCOMPARE(r.textos(), QStringList({"Dirección de correo no válida: mal dirección",
                                          "El mail se ha adjuntado al expediente, pero no se ha podido entregar al programa "
                                          "de correo para: \r\nmal dirección; luis@ejemplo.es"}));
        QCOMPARE(filasMail(), 2);
        QCOMPARE(mail(), w);
    }

    // The answer to the mail-program question is kept in mail_pleitora.ini and comes back; a
    // question closed without "Ok" answers what is chosen.
    void eleccionRecordada()
    {
        QVERIFY(!QFile::exists(TfrmSeleccionaMail::ficheroEstado()));
        {
            TfrmSeleccionaMail f;
            QVERIFY(f.rbMorvastel()->isChecked());
            QCOMPARE(f.windowTitle(), QString("Seleccione el programa para enviar los correos"));
        }
        bool visto = false;
        elegirPrograma(true, &visto);
        QVERIFY(PreguntaUsaOutlook());
        QVERIFY(visto);
        QVERIFY(QFile::exists(QDir(RutaAplicacion).filePath("mail_pleitora.ini")));
        prueba::alAparecer<TfrmSeleccionaMail>([](TfrmSeleccionaMail* f) {
            QVERIFY(f->rbOutlook()->isChecked());
            QCOMPARE(f->focusWidget(), f->btnOk());
            f->reject();
        }, &visto);
        QVERIFY(PreguntaUsaOutlook());
        QVERIFY(visto);
        elegirPrograma(false, &visto);
        QVERIFY(!PreguntaUsaOutlook());
        TfrmSeleccionaMail f;
        QVERIFY(f.rbMorvastel()->isChecked());
    }

    // ------------------------------------------------------------ the accounts window

    // A new account: 'N' for authentication, the data tab, the checks in order (two more with the
    // box ticked, whose boxes are only usable then), the tabs held during the edit, and the row
    // saved with the key taken at the save.
    void cuentasNuevaConSusComprobaciones()
    {
        prueba::Respuestas r;
        bool visto = false;
        prueba::alAparecer<TfrmConfiguraMail>(
            [&](TfrmConfiguraMail* f) {
                const Controles c(f);
                const Controles* u = &c;
                QCOMPARE(f->windowTitle(), QString("Configuración cuentas de Mail"));
                QVERIFY(!f->boton("btnBuscar")->isVisible() && !f->boton("btnImprimir")->isVisible());
                u->pcDatos->setCurrentWidget(u->tsListado);
                f->boton("binsert")->trigger();
                QCOMPARE(u->pcDatos->currentWidget(), u->tsGenerales);
                QCOMPARE(f->qryDatos->valor("AUTENTIFICACION").toString(), QString("N"));
                const int primera = f->qryDatos->valor("CODIGO").toInt();
                u->pcDatos->setCurrentWidget(u->tsListado);
                QCOMPARE(u->pcDatos->currentWidget(), u->tsGenerales);
                QVERIFY(!u->edAutUsuario->isEnabled());

                struct Paso {
                    QLineEdit* caja;
                    QString valor;
                    QString mensaje; // the refusal before the box is filled
                };
                const Paso pasos[] = {
                    {u->edNombreUsuario, "Ana Núñez", "Debe indicar el nombre del usuario"},
                    {u->edMail, "ana@ejemplo.es", "Debe indicar la cuenta de correo"},
                    {u->edUsuario, "ana", "Debe indicar el usuario"},
                    {u->edContrasena, "secreta", "Debe indicar la contraseña"},
                    {u->edServidorEnt, "pop.ejemplo.es", "Debe indicar el servidor de correo entrante"},
                    {u->edServidorSal, "smtp.ejemplo.es", "Debe indicar el servidor de correo saliente"},
                };
                for (const Paso& p : pasos) {
                    r << mrOk;
                    f->boton("bpost")->trigger();
                    QCOMPARE(r.ultimo().texto, p.mensaje);
                    QCOMPARE(r.ultimo().tipo, int(mtAtencion));
                    QCOMPARE(f->focusWidget(), p.caja);
                    p.caja->setText(p.valor);
                    emit p.caja->textEdited(p.valor);
                }
                u->cbAutentificacion->click();
                QVERIFY(u->edAutUsuario->isEnabled() && u->edAutContrasena->isEnabled());
                r << mrOk;
                f->boton("bpost")->trigger();
                QCOMPARE(r.ultimo().texto, QString("Debe indicar el usuario de autentificación"));
                u->edAutUsuario->setText("au");
                emit u->edAutUsuario->textEdited("au");
                r << mrOk;
                f->boton("bpost")->trigger();
                QCOMPARE(r.ultimo().texto, QString("Debe indicar la contraseña de autentificación"));
                QCOMPARE(f->focusWidget(), u->edAutContrasena);
                u->edAutContrasena->setText("ac");
                emit u->edAutContrasena->textEdited("ac");
                r << mrSi;
                f->boton("bpost")->trigger();
                QCOMPARE(r.ultimo().texto, QString("¿Está seguro de grabar los cambios?"));
                QVERIFY(!f->qryDatos->editando());
                const QVariantMap fila = dm->primeraFila("SELECT * FROM CUENTASMAIL");
                QVERIFY(fila.value("CODIGO").toInt() > primera);
                QCOMPARE(fila.value("NOMBREUSUARIO").toString(), QString("Ana Núñez"));
                QCOMPARE(fila.value("AUTENTIFICACION").toString(), QString("S"));
                QCOMPARE(fila.value("AUT_CONTRESENA").toString(), QString("ac"));
                u->pcDatos->setCurrentWidget(u->tsListado);
                QCOMPARE(u->pcDatos->currentWidget(), u->tsListado);
                QCOMPARE(u->grCuentas->model()->rowCount(), 1);
                f->boton("btnSalir")->trigger();
            },
            &visto);
        ConfiguraCuentasMail();
        QVERIFY(visto);
        QCOMPARE(dm->escalar("SELECT COUNT(*) FROM CUENTASMAIL").toInt(), 1);
    }

    // "Configurar" opens the accounts window; the account list then shows what was added.
    void configurarRefrescaLasCuentas()
    {
        prueba::Respuestas r;
        MostrarMail();
        TfrmMail* w = mail();
        QCOMPARE(w->edCuenta()->count(), 0);
        bool visto = false;
        prueba::alAparecer<TfrmConfiguraMail>(
            [](TfrmConfiguraMail* f) {
                cuenta(5, "nueva@ejemplo.es", "smtp.ejemplo.es");
                f->boton("btnSalir")->trigger();
            },
            &visto);
        w->accion("btnConfigurar")->trigger();
        QVERIFY(visto);
        QCOMPARE(w->edCuenta()->count(), 1);
    }
};

PLEITORA_QTEST_MAIN(PruebaCorreo)
#include "tst_correo.moc"
