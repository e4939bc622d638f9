// The quick-add dialogs of every party kind, offscreen over a real database: a quick add from the
// kind's search dialog that lands durable and becomes the search's choice, cancelling, the
// required boxes, the NIF letter, the bank block, the fresh-code rule against another
// workstation, the save question answered "No" and a save the database refuses, the dates, the
// municipality picker and the focus moves.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "core/data/dm.h"
#include "core/iban/frmcalculoiban.h"
#include "core/state/globales.h"
#include "core/util/utilidades.h"
#include "directories/altas.h"
#include "directories/busquedas.h"
#include "directories/frmaltaregistro.h"
#include "directories/frmmunicipio.h"
#include "directories/tbuscar.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

// One member of the family, as the tests reach it.
struct Miembro {
    TipoAlta tipo;
    const char* clase;
    const char* titulo;
    const char* tabla;
    const char* nombre;    // name column
    const char* poblacion; // town column
    const char* correo;    // mail column
    std::function<void(QString&, bool&)> buscar;
    std::function<void(int&, bool&)> alta;
    // Boxes that tell the members apart: form of address, NIF, date entered, civil status,
    // birth date, bank block.
    bool trato, nif, fechaAlta, civil, nacimiento, banco;
};

const Miembro Miembros[] = {
    {TipoAlta::ClientePropio, "TfrmaltaClientePropio", "Alta Cliente Propio", "CLIENTES", "APEYNOM", "POB", "MAIL",
     [](QString& c, bool& a) { BuscaClientePropio(c, "N", a); }, AltaClientePropio, true, true, true, true, true, true},
    {TipoAlta::Contrario, "TfrmAltaContrarios", "Alta Contrarios", "CLIENTES_CON", "APEYNOM", "POB", "MAIL", BuscaClienteContrario,
     AltaContrario, true, true, true, true, true, true},
    {TipoAlta::AbogadoContrario, "TfrmAltaAbogadoContrario", "Alta de un abogado contrario", "ABOGADOS_CON", "APEYNOM", "POB",
     "MAIL", BuscaAbogadoContrario, AltaAbogadoContrario, true, true, true, false, true, true},
    {TipoAlta::ProcuradorContrario, "TfrmAltaProcuradorContrario", "Alta procurador contrario", "PROCURADORES_CON", "APEYNOM",
     "POB", "MAIL", BuscaProcuradorContrario, AltaProcuradorContrario, true, true, true, false, true, true},
    {TipoAlta::ProcuradorPropio, "Tfrmaltaprocuradorpropio", "Alta procuradores propios", "PROCURADORES", "APEYNOM", "POB",
     "MAIL", BuscaProcuradorPropio, AltaProcuradorPropio, true, true, true, false, true, true},
    {TipoAlta::Colaborador, "TfrmAltaColaborador", "Alta de colaboradores", "COLABORADORES", "APEYNOM", "POB", "MAIL",
     BuscaColaborador, AltaColaborador, false, true, true, true, true, true},
    {TipoAlta::Organismo, "TfrmAltaOrganismos", "Alta de Organismos", "ORGANISMOS", "APEYNOM", "POB", "MAIL", BuscaOrganismo,
     AltaOrganismo, false, true, true, false, false, false},
    {TipoAlta::Juzgado, "TfrmAltaJuzgados", "Alta de Juzgados", "JUZGADOS", "NOMBRE", "POBLACION", "EMAIL", BuscaJuzgado,
     AltaJuzgado, false, false, false, false, false, false},
};

const Miembro& miembro(TipoAlta t) { return Miembros[static_cast<int>(t)]; }

template <class T = QLineEdit>
T* hijo(QWidget* w, const char* nombre)
{
    T* c = w->findChild<T*>(QString::fromUtf8(nombre));
    if (!c) prueba::informarFallo(QStringLiteral("no existe el control %1").arg(QString::fromUtf8(nombre)));
    return c;
}

// Types into a box as the user would, replacing what it held.
void teclear(QWidget* w, const char* caja, const QString& texto)
{
    QLineEdit* e = hijo(w, caja);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, texto);
}

void grabar(TfrmAltaRegistro* f) { f->boton(RolBoton::Grabar)->trigger(); }
void cancelar(TfrmAltaRegistro* f) { f->boton(RolBoton::Cancelar)->trigger(); }

QStringList botonesVisibles(TfrmAltaRegistro* f)
{
    QStringList r;
    for (QAction* a : f->barraBotones()->actions())
        if (a->isVisible()) r << a->text();
    return r;
}

// The kind's dialog through its creator, with an action on the dialog once shown.
struct ResultadoAlta {
    int codigo = -1;
    bool acepta = true;
    bool vista = false;
};
ResultadoAlta alta(TipoAlta tipo, std::function<void(TfrmAltaRegistro*)> accion)
{
    ResultadoAlta r;
    prueba::alAparecer<TfrmAltaRegistro>(
        [accion](TfrmAltaRegistro* f) {
            // Focus moves need the dialog to be the active window.
            if (!QTest::qWaitForWindowActive(f)) prueba::informarFallo(QStringLiteral("el diálogo no se activa"));
            accion(f);
            // A dialog an action left open would block the test: it goes without a row.
            if (f->isVisible()) {
                prueba::informarFallo(QStringLiteral("el diálogo sigue abierto"));
                f->qryDatos->cancelar();
                f->boton(RolBoton::Cancelar)->setEnabled(false);
                f->reject();
            }
        },
        &r.vista);
    miembro(tipo).alta(r.codigo, r.acepta);
    return r;
}

const QString PreguntaGrabar = QStringLiteral("¿Está seguro de grabar los cambios?");
const QString PreguntaCancelar = QStringLiteral("¿Está seguro de cancelar los cambios?");
const QString PreguntaCerrar = QStringLiteral("Existen datos pendientes de grabar,¿Desea cancelar los \r\ncambios?");
const QString IbanIncorrecto = QStringLiteral("El número de cuenta IBAN no es correcto");

} // namespace

Q_DECLARE_METATYPE(TipoAlta)

class TstAltas : public QObject {
    Q_OBJECT
    std::unique_ptr<prueba::BaseDatosPrueba> bd;
    std::unique_ptr<Tdm> otra; // another workstation

    QVariantMap filaOtra(const char* tabla, int codigo)
    {
        return otra->primeraFila(QStringLiteral("SELECT * FROM %1 WHERE CODIGO = :C").arg(QString::fromUtf8(tabla)), {{"C", codigo}});
    }
    int filasOtra(const char* tabla)
    {
        return otra->escalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(tabla))).toInt();
    }

    void filasMiembros()
    {
        QTest::addColumn<TipoAlta>("tipo");
        for (const Miembro& m : Miembros) QTest::newRow(m.clase) << m.tipo;
    }

private slots:
    void init()
    {
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        otra = bd->segundaConexion();
        registrarAltasDirectorio();
    }
    void cleanup()
    {
        for (int t = 0; t <= static_cast<int>(TipoBusqueda::Poder); ++t) registrarCreadorAlta(static_cast<TipoBusqueda>(t), nullptr);
        region.Pais = QStringLiteral("España");
        otra.reset();
        bd.reset();
    }

    // "&Alta" in each kind's search: the dialog (caption, class, only save and cancel, the kind's
    // boxes) adds a row that the other workstation sees with what was typed and the kind's
    // defaults; the search list stands on it and the search returns its code.
    void altaDesdeBusqueda_data() { filasMiembros(); }
    void altaDesdeBusqueda()
    {
        QFETCH(TipoAlta, tipo);
        const Miembro& m = miembro(tipo);
        prueba::Respuestas r({mrSi});
        QString clase, titulo;
        QStringList botones;
        bool trato = false, nif = false, fechaAlta = false, civil = false, nacimiento = false, banco = false;
        bool centrado = false;
        int codigoDialogo = 0, codigoLista = 0;
        bool vistaAlta = false, vistaBusqueda = false;
        prueba::alAparecer<TTfrmBuscar>(
            [&](TTfrmBuscar* b) {
                prueba::alAparecer<TfrmAltaRegistro>(
                    [&](TfrmAltaRegistro* f) {
                        clase = f->metaObject()->className();
                        centrado = (f->frameGeometry().center() - f->screen()->availableGeometry().center()).manhattanLength() < 8;
                        titulo = f->windowTitle();
                        botones = botonesVisibles(f);
                        trato = f->findChild<QComboBox*>("cbTrato")->isVisible();
                        nif = hijo(f, "edNif")->isVisible() && hijo<QPushButton>(f, "Button1")->isVisible();
                        fechaAlta = hijo(f, "edFechaAlta")->isVisible();
                        civil = hijo<QComboBox>(f, "cbEstadoCivil")->isVisible() && hijo(f, "edNivelEstudios")->isVisible();
                        nacimiento = hijo(f, "edFechaNacimiento")->isVisible() && hijo<QComboBox>(f, "cbSexo")->isVisible();
                        banco = hijo<QGroupBox>(f, "gbBanco")->isVisible();
                        codigoDialogo = f->qryDatos->valor("CODIGO").toInt();
                        teclear(f, "edNombre", "nuevo registro");
                        if (nif) teclear(f, "edNif", "12345678Z");
                        teclear(f, "edPob", "alcala");
                        teclear(f, "edMail", "Correo@Despacho.es");
                        grabar(f);
                    },
                    &vistaAlta);
                QTest::mouseClick(b->FlaTcxButton4(), Qt::LeftButton);
                codigoLista = b->qrybuscar()->valor("CODIGO").toInt();
                QTest::keyClick(b->edBuscar(), Qt::Key_Return);
            },
            &vistaBusqueda);
        QString campo = "CODIGO";
        bool acepta = false;
        m.buscar(campo, acepta);

        QVERIFY(vistaBusqueda);
        QVERIFY(vistaAlta);
        QCOMPARE(clase, QString(m.clase));
        QCOMPARE(titulo, QString::fromUtf8(m.titulo));
        QCOMPARE(botones, QStringList({"&Grabar", "&Cancelar"}));
        QVERIFY(centrado);
        QCOMPARE((QList<bool>{trato, nif, fechaAlta, civil, nacimiento, banco}),
                 (QList<bool>{m.trato, m.nif, m.fechaAlta, m.civil, m.nacimiento, m.banco}));
        QCOMPARE(r.textos(), QStringList{PreguntaGrabar});
        QVERIFY(codigoDialogo > 0);
        QCOMPARE(codigoLista, codigoDialogo);
        QVERIFY(acepta);
        QCOMPARE(campo, QString::number(codigoDialogo));

        const QVariantMap fila = filaOtra(m.tabla, codigoDialogo);
        QCOMPARE(fila.value(m.nombre).toString(), QStringLiteral("NUEVO REGISTRO"));
        QCOMPARE(fila.value(m.poblacion).toString(), QStringLiteral("ALCALA"));
        QCOMPARE(fila.value(m.correo).toString(), QStringLiteral("Correo@Despacho.es")); // mail keeps its case
        if (m.nif) QCOMPARE(fila.value("NIF").toString(), QStringLiteral("12345678Z"));
        if (m.fechaAlta) QCOMPARE(fila.value("FECHAALTA").toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        if (tipo == TipoAlta::ClientePropio) {
            QCOMPARE(fila.value("CLIENTE_POTENCIAL").toString(), QStringLiteral("N"));
            QCOMPARE(fila.value("WEBUSUARIO").toString(), QStringLiteral("12345678z"));
            QCOMPARE(fila.value("WEBPASS").toString(), ClaveWebDesdeNif("12345678Z").left(6).toLower());
            QCOMPARE(fila.value("WEBPASS").toString().size(), 6);
            // Its ledger accounts: the first client and provision accounts of a new office.
            QCOMPARE(fila.value("CUENTACONTABLE").toString(), QStringLiteral("430-0000001"));
            QCOMPARE(fila.value("CUENTACONTABLE2").toString(), QStringLiteral("561-0000001"));
        }
    }

    // The own client warns of a client already recorded with the same name or, failing that,
    // the same NIF (prospective clients too), and saves all the same.
    void clienteDuplicado_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("nif");
        QTest::addColumn<QString>("aviso"); // "" for none
        QTest::newRow("mismo nombre") << "ANA RUIZ" << "00000000T" << "Ya existe un clientes con el mismo nombre, es probable \r\nque esté duplicando la ficha del cliente";
        QTest::newRow("mismo nif") << "OTRA PERSONA" << "12345678Z" << "Ya existe un clientes con el mismo nif, es probable \r\nque esté duplicando la ficha del cliente";
        QTest::newRow("nuevo") << "OTRA PERSONA" << "00000000T" << "";
    }
    void clienteDuplicado()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, nif);
        QFETCH(QString, aviso);
        dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, NIF, CLIENTE_POTENCIAL) VALUES (500, 'ANA RUIZ', '12345678Z', 'S')");
        prueba::Respuestas r({mrSi});
        if (!aviso.isEmpty()) r << mrOk;
        const ResultadoAlta res = alta(TipoAlta::ClientePropio, [&](TfrmAltaRegistro* f) {
            teclear(f, "edNombre", nombre);
            teclear(f, "edNif", nif);
            grabar(f);
        });
        QCOMPARE(r.textos(), aviso.isEmpty() ? QStringList{PreguntaGrabar} : QStringList({PreguntaGrabar, aviso}));
        if (!aviso.isEmpty()) QCOMPARE(r.ultimo().tipo, int(mtInformacion));
        QVERIFY(res.acepta);
        QCOMPARE(filaOtra("CLIENTES", res.codigo).value("APEYNOM").toString(), nombre);
    }

    // Cancelling: the cancel question, then nothing is added and the creator says so.
    void cancelarNoAnade_data() { filasMiembros(); }
    void cancelarNoAnade()
    {
        QFETCH(TipoAlta, tipo);
        prueba::Respuestas r({mrSi});
        const ResultadoAlta res = alta(tipo, [](TfrmAltaRegistro* f) {
            teclear(f, "edNombre", "NO SE GUARDA");
            cancelar(f);
        });
        QVERIFY(res.vista);
        QVERIFY(!res.acepta);
        QCOMPARE(r.textos(), QStringList{PreguntaCancelar});
        QCOMPARE(r.ultimo().tipo, int(mtAtencion));
        QCOMPARE(filasOtra(miembro(tipo).tabla), 0);
        QCOMPARE(dm->escalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(miembro(tipo).tabla)).toInt(), 0);
    }

    // "No" to the cancel question: the dialog still closes, so its close question decides; "No"
    // keeps it open with what was typed, "Si" closes it without a row.
    void cancelarConNo()
    {
        prueba::Respuestas r({mrNo, mrNo, mrSi});
        bool abiertoTrasNo = false;
        QString nombre;
        const ResultadoAlta res = alta(TipoAlta::Contrario, [&](TfrmAltaRegistro* f) {
            teclear(f, "edNombre", "PENDIENTE");
            cancelar(f);
            abiertoTrasNo = f->isVisible() && f->qryDatos->editando();
            nombre = hijo(f, "edNombre")->text();
            f->close();
        });
        QVERIFY(abiertoTrasNo);
        QCOMPARE(nombre, QStringLiteral("PENDIENTE"));
        QVERIFY(!res.acepta);
        QCOMPARE(r.textos(), (QStringList{PreguntaCancelar, PreguntaCerrar, PreguntaCerrar}));
        QCOMPARE(filasOtra("CLIENTES_CON"), 0);
    }

    // The required boxes: the message, the focus on the box, the dialog still open on its new
    // row. The own client asks for its name and its NIF, as the own-client window does.
    void obligatorios_data()
    {
        QTest::addColumn<TipoAlta>("tipo");
        QTest::addColumn<QStringList>("mensajes");
        const QString nombre = "Debe indicar el Nombre";
        for (const Miembro& m : Miembros)
            if (m.tipo != TipoAlta::ClientePropio) QTest::newRow(m.clase) << m.tipo << QStringList{nombre};
        QTest::newRow("TfrmaltaClientePropio")
            << TipoAlta::ClientePropio << QStringList{"Debe indicar el nombre del cliente", "Debe indicar el Nif del cliente"};
    }
    void obligatorios()
    {
        QFETCH(TipoAlta, tipo);
        QFETCH(QStringList, mensajes);
        prueba::Respuestas r;
        for (int i = 0; i < mensajes.size(); ++i) r << mrOk;
        r << mrSi; // the cancel at the end
        QStringList focos;
        QList<bool> abiertos;
        const ResultadoAlta res = alta(tipo, [&](TfrmAltaRegistro* f) {
            teclear(f, "edNombre", "   "); // blanks are no name
            grabar(f);
            focos << f->focusWidget()->objectName();
            abiertos << (f->isVisible() && f->qryDatos->estado() == Consulta::Estado::Insertando);
            if (mensajes.size() > 1) {
                teclear(f, "edNombre", "CON NOMBRE");
                grabar(f);
                focos << f->focusWidget()->objectName();
                abiertos << (f->isVisible() && f->qryDatos->estado() == Consulta::Estado::Insertando);
            }
            cancelar(f);
        });
        QCOMPARE(r.textos(), mensajes + QStringList{PreguntaCancelar});
        for (int i = 0; i < mensajes.size(); ++i) {
            QCOMPARE(r.mostrados().at(i).tipo, int(mtError));
            QCOMPARE(r.mostrados().at(i).botones, int(mbOk));
        }
        QCOMPARE(focos, mensajes.size() > 1 ? QStringList({"edNombre", "edNif"}) : QStringList{"edNombre"});
        QCOMPARE(abiertos, QList<bool>(mensajes.size(), true));
        QVERIFY(!res.acepta);
        QCOMPARE(filasOtra(miembro(tipo).tabla), 0);
    }

    // The NIF: "Letra", leaving the box and saving put a well-formed identifier's control
    // character right; what is not one stays as typed (never "ERR. NIF?" over it). The person
    // kinds go on to "Trato" after "Letra"; the others stay on the button.
    void nif_data()
    {
        QTest::addColumn<TipoAlta>("tipo");
        QTest::addColumn<QString>("como"); // "letra", "salir" or "grabar"
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QString>("foco"); // after "Letra"
        QTest::newRow("letra equivocada") << TipoAlta::Contrario << "letra" << "12345678A" << "12345678Z" << "cbTrato";
        QTest::newRow("sin letra, al salir") << TipoAlta::AbogadoContrario << "salir" << "12345678" << "12345678Z" << "";
        QTest::newRow("sin letra, al grabar") << TipoAlta::ClientePropio << "grabar" << "12345678" << "12345678Z" << "";
        QTest::newRow("NIE, colaborador") << TipoAlta::Colaborador << "letra" << "x1234567" << "X1234567L" << "Button1";
        QTest::newRow("NIE al salir, organismo") << TipoAlta::Organismo << "salir" << "X1234567" << "X1234567L" << "";
        QTest::newRow("entidad corta") << TipoAlta::Contrario << "letra" << "B123" << "B123" << "cbTrato";
        QTest::newRow("texto cualquiera") << TipoAlta::ProcuradorPropio << "salir" << "ABCDE" << "ABCDE" << "";
    }
    void nif()
    {
        QFETCH(TipoAlta, tipo);
        QFETCH(QString, como);
        QFETCH(QString, tecleado);
        QFETCH(QString, esperado);
        QFETCH(QString, foco);
        prueba::Respuestas r({mrSi});
        QString enCaja, focoTras;
        const ResultadoAlta res = alta(tipo, [&](TfrmAltaRegistro* f) {
            teclear(f, "edNombre", "CON NIF");
            teclear(f, "edNif", tecleado);
            if (como == "letra") {
                QTest::mouseClick(hijo<QPushButton>(f, "Button1"), Qt::LeftButton);
                focoTras = f->focusWidget()->objectName();
            } else if (como == "salir") {
                QTest::keyClick(hijo(f, "edNif"), Qt::Key_Tab);
            }
            enCaja = hijo(f, "edNif")->text();
            grabar(f);
        });
        QVERIFY(res.acepta);
        if (como != "grabar") QCOMPARE(enCaja, esperado);
        if (como == "letra") QCOMPARE(focoTras, foco);
        QCOMPARE(filaOtra(miembro(tipo).tabla, res.codigo).value("NIF").toString(), esperado);
    }

    // The bank block on save: an empty bank clears the rest; the parts are filled with zeros;
    // in Spain the IBAN prefix must match the account (an empty one is refused, a foreign one
    // is only noticed); elsewhere nothing is checked.
    void banco_data()
    {
        QTest::addColumn<QString>("pais");
        QTest::addColumn<QStringList>("tecleado"); // IBAN, bank, branch, DC, account
        QTest::addColumn<QStringList>("mensajes");
        QTest::addColumn<QVariantList>("guardado"); // empty: refused
        const QString noEspanol = "IBAN no español , no se verificará dicha cuenta";
        QTest::newRow("sin banco") << "España" << QStringList{"ES91", "", "0418", "45", "123"} << QStringList{PreguntaGrabar}
                                   << QVariantList{QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
        QTest::newRow("relleno a la izquierda")
            << "España" << QStringList{"es91", "2100", "418", "45", "200051332"} << QStringList{PreguntaGrabar}
            << QVariantList{"ES91", "2100", "0418", "45", "0200051332"};
        QTest::newRow("IBAN que no cuadra") << "España" << QStringList{"ES00", "2100", "0418", "45", "0200051332"}
                                            << QStringList{IbanIncorrecto, PreguntaCancelar} << QVariantList{};
        QTest::newRow("IBAN vacío") << "España" << QStringList{"", "2100", "0418", "45", "0200051332"}
                                    << QStringList{IbanIncorrecto, PreguntaCancelar} << QVariantList{};
        QTest::newRow("IBAN extranjero") << "España" << QStringList{"DE89", "2100", "0418", "45", "0200051332"}
                                         << QStringList{noEspanol, PreguntaGrabar}
                                         << QVariantList{"DE89", "2100", "0418", "45", "0200051332"};
        QTest::newRow("fuera de España") << "Portugal" << QStringList{"", "12", "", "", "123"} << QStringList{PreguntaGrabar}
                                         << QVariantList{QVariant(), "0012", "0000", "00", "0000000123"};
    }
    void banco()
    {
        QFETCH(QString, pais);
        QFETCH(QStringList, tecleado);
        QFETCH(QStringList, mensajes);
        QFETCH(QVariantList, guardado);
        region.Pais = pais;
        prueba::Respuestas r;
        for (const QString& t : mensajes) r << (t == PreguntaGrabar || t == PreguntaCancelar ? mrSi : mrOk);
        QString focoTras;
        const char* cajas[] = {"ediban", "edBanco", "edSucursal", "edDc", "edCuenta"};
        const ResultadoAlta res = alta(TipoAlta::Contrario, [&](TfrmAltaRegistro* f) {
            teclear(f, "edNombre", "CON CUENTA");
            for (int i = 0; i < 5; ++i) teclear(f, cajas[i], tecleado.at(i));
            grabar(f);
            if (f->isVisible()) {
                focoTras = f->focusWidget()->objectName();
                cancelar(f);
            }
        });
        QCOMPARE(r.textos(), mensajes);
        if (guardado.isEmpty()) {
            QVERIFY(!res.acepta);
            QCOMPARE(r.mostrados().first().tipo, int(mtError));
            QCOMPARE(focoTras, QStringLiteral("ediban"));
            QCOMPARE(filasOtra("CLIENTES_CON"), 0);
            return;
        }
        QVERIFY(res.acepta);
        const QVariantMap fila = filaOtra("CLIENTES_CON", res.codigo);
        const QVariantList leido{fila.value("IBAN"), fila.value("BANCO"), fila.value("SUCURSAL"), fila.value("DC"), fila.value("CUENTA")};
        QCOMPARE(leido, guardado);
    }

    // While typing: the account boxes take digits only, the joined account and the bank's BIC
    // follow them, the display boxes never take the focus, and the IBAN calculator fills the
    // five parts.
    void bancoAlTeclear()
    {
        dm->ejecutar("INSERT INTO COMUN_BANCOS (CODBANCO, DESBANCO, SUFIJO, SWIFT) VALUES ('2100', 'CAIXABANK', '000', 'CAIXESBBXXX')");
        prueba::Respuestas r({mrSi});
        QString banco, ccc, swift, cccCalculado, ibanCalculado;
        bool sinFoco = false, calculadora = false;
        const ResultadoAlta res = alta(TipoAlta::Colaborador, [&](TfrmAltaRegistro* f) {
            teclear(f, "edNombre", "CON CALCULADORA");
            teclear(f, "edBanco", "2a1-0 0");
            banco = hijo(f, "edBanco")->text();
            teclear(f, "edSucursal", "0418");
            teclear(f, "edDc", "45");
            teclear(f, "edCuenta", "0200051332");
            ccc = hijo(f, "edccc")->text();
            swift = hijo(f, "edSwift")->text();
            sinFoco = hijo(f, "edccc")->focusPolicy() == Qt::NoFocus && hijo(f, "edSwift")->focusPolicy() == Qt::NoFocus
                && hijo(f, "edccc")->isReadOnly() && hijo(f, "edSwift")->isReadOnly();
            // The calculator over a fresh account: bank 0049 (no BIC known), branch 1500,
            // account 0000012345 (control digits 08).
            prueba::alAparecer<TfrmCalculoIban>(
                [](TfrmCalculoIban* c) {
                    QTest::keyClicks(c->findChild<QLineEdit*>("edBanco"), "0049");
                    QTest::keyClicks(c->findChild<QLineEdit*>("edSucursal"), "1500");
                    QTest::keyClicks(c->findChild<QLineEdit*>("eddc"), "08");
                    QTest::keyClicks(c->findChild<QLineEdit*>("edcuenta"), "0000012345");
                    QTest::mouseClick(c->findChild<QPushButton*>("bCalcular"), Qt::LeftButton);
                },
                &calculadora);
            QTest::mouseClick(hijo<QToolButton>(f, "cxButton1"), Qt::LeftButton);
            cccCalculado = hijo(f, "edccc")->text();
            ibanCalculado = hijo(f, "ediban")->text();
            swift += "|" + hijo(f, "edSwift")->text();
            grabar(f);
        });
        QCOMPARE(banco, QStringLiteral("2100"));
        QCOMPARE(ccc, QStringLiteral("2100-0418-45-0200051332"));
        QCOMPARE(swift, QStringLiteral("CAIXESBBXXX|"));
        QVERIFY(sinFoco);
        QVERIFY(calculadora);
        QCOMPARE(cccCalculado, QStringLiteral("0049-1500-08-0000012345"));
        QVERIFY(res.acepta);
        const QVariantMap fila = filaOtra("COLABORADORES", res.codigo);
        QCOMPARE(fila.value("IBAN").toString(), ibanCalculado);
        QVERIFY(ibanCalculado.startsWith("ES"));
        QCOMPARE(fila.value("BANCO").toString() + fila.value("SUCURSAL").toString() + fila.value("DC").toString()
                     + fila.value("CUENTA").toString(),
                 QStringLiteral("00491500080000012345"));
    }

    // The fresh-code rule at save: a code another workstation took meanwhile, or one typed that
    // is already in the table, is replaced by a new one from the key procedure; a free typed
    // code stays; an emptied code box gets a new one.
    void codigoNuevo_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("tomado por otra estación") << "otra";
        QTest::newRow("tecleado ocupado") << "ocupado";
        QTest::newRow("tecleado libre") << "libre";
        QTest::newRow("caja vacía") << "vacio";
    }
    void codigoNuevo()
    {
        QFETCH(QString, caso);
        dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (77, 'YA ESTABA')");
        prueba::Respuestas r({mrSi});
        int propuesto = 0, tomado = 0;
        const ResultadoAlta res = alta(TipoAlta::Contrario, [&](TfrmAltaRegistro* f) {
            propuesto = f->qryDatos->valor("CODIGO").toInt();
            teclear(f, "edNombre", "EL NUEVO");
            if (caso == "otra") {
                tomado = propuesto;
                otra->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (:C, 'DE OTRA ESTACION')", {{"C", tomado}});
            } else if (caso == "ocupado") {
                tomado = 77;
                teclear(f, "edCodigo", "77");
            } else if (caso == "libre") {
                teclear(f, "edCodigo", "900");
            } else {
                teclear(f, "edCodigo", "");
            }
            grabar(f);
        });
        QVERIFY(res.acepta);
        QVERIFY(propuesto > 0);
        if (caso == "libre") QCOMPARE(res.codigo, 900);
        else QVERIFY(res.codigo > propuesto); // the key procedure's next value
        QCOMPARE(filaOtra("CLIENTES_CON", res.codigo).value("APEYNOM").toString(), QStringLiteral("EL NUEVO"));
        if (tomado) QVERIFY(filaOtra("CLIENTES_CON", tomado).value("APEYNOM").toString() != "EL NUEVO");
        QCOMPARE(otra->escalar("SELECT COUNT(*) FROM CLIENTES_CON WHERE APEYNOM = 'EL NUEVO'").toInt(), 1);
    }

    // "No" to the save question keeps the dialog open with its row being typed and reports
    // nothing saved; a later "Si" saves it.
    void grabarConNo()
    {
        prueba::Respuestas r({mrNo, mrSi});
        bool abierto = false;
        int filasTrasNo = -1;
        const ResultadoAlta res = alta(TipoAlta::Juzgado, [&](TfrmAltaRegistro* f) {
            teclear(f, "edNombre", "JUZGADO DE GUARDIA");
            grabar(f);
            abierto = f->isVisible() && f->qryDatos->estado() == Consulta::Estado::Insertando && !f->acepta;
            filasTrasNo = filasOtra("JUZGADOS");
            grabar(f);
        });
        QVERIFY(abierto);
        QCOMPARE(filasTrasNo, 0);
        QCOMPARE(r.textos(), (QStringList{PreguntaGrabar, PreguntaGrabar}));
        QVERIFY(res.acepta);
        QCOMPARE(filaOtra("JUZGADOS", res.codigo).value("NOMBRE").toString(), QStringLiteral("JUZGADO DE GUARDIA"));
    }

    // A save the database refuses (another workstation is inserting the same code and has not
    // committed yet): the error, the dialog open with what was typed; once the other gives up,
    // the same dialog saves.
    void rechazoDeLaBase()
    {
        prueba::Respuestas r({mrSi, mrOk, mrSi});
        bool abierto = false;
        QString nombre;
        int codigo = 0;
        const ResultadoAlta res = alta(TipoAlta::AbogadoContrario, [&](TfrmAltaRegistro* f) {
            codigo = f->qryDatos->valor("CODIGO").toInt();
            dm->setEsperaBloqueo(1);
            auto unidad = std::make_unique<UnidadTrabajo>(*otra);
            otra->ejecutar("INSERT INTO ABOGADOS_CON (CODIGO, APEYNOM) VALUES (:C, 'SIN CONFIRMAR')", {{"C", codigo}});
            teclear(f, "edNombre", "ABOGADO RECHAZADO");
            grabar(f);
            abierto = f->isVisible() && f->qryDatos->editando() && !f->acepta;
            nombre = hijo(f, "edNombre")->text();
            unidad.reset(); // the other workstation gives its row up
            grabar(f);
        });
        QVERIFY(abierto);
        QCOMPARE(nombre, QStringLiteral("ABOGADO RECHAZADO"));
        QCOMPARE(r.textos().size(), 3);
        QCOMPARE(r.mostrados().at(1).tipo, int(mtError));
        QVERIFY(res.acepta);
        QCOMPARE(res.codigo, codigo);
        QCOMPARE(filaOtra("ABOGADOS_CON", codigo).value("APEYNOM").toString(), QStringLiteral("ABOGADO RECHAZADO"));
    }

    // Dates: the kinds that rewrite them store an empty "Fecha Alta" as today and an empty birth
    // date empty (null, as the directory windows do); a typed date is stored without time.
    void fechas_data()
    {
        QTest::addColumn<TipoAlta>("tipo");
        QTest::addColumn<QString>("alta");
        QTest::addColumn<QString>("nacimiento");
        QTest::addColumn<QVariant>("altaGuardada");
        QTest::addColumn<QVariant>("nacimientoGuardado");
        const QVariant hoy = QDateTime(QDate::currentDate(), QTime(0, 0));
        const QVariant dia = QDateTime(QDate(1980, 2, 1), QTime(0, 0));
        QTest::newRow("contrario, vacías") << TipoAlta::Contrario << "" << "" << hoy << QVariant();
        QTest::newRow("procurador, nacimiento") << TipoAlta::ProcuradorContrario << "15032020" << "01021980"
                                                << QVariant(QDateTime(QDate(2020, 3, 15), QTime(0, 0))) << dia;
        QTest::newRow("colaborador, vacías") << TipoAlta::Colaborador << "15032020" << "" << QVariant(QDateTime(QDate(2020, 3, 15), QTime(0, 0))) << QVariant();
        QTest::newRow("colaborador, nacimiento") << TipoAlta::Colaborador << "" << "01021980" << QVariant() << dia;
    }
    void fechas()
    {
        QFETCH(TipoAlta, tipo);
        QFETCH(QString, alta);
        QFETCH(QString, nacimiento);
        QFETCH(QVariant, altaGuardada);
        QFETCH(QVariant, nacimientoGuardado);
        prueba::Respuestas r({mrSi});
        const ResultadoAlta res = ::alta(tipo, [&](TfrmAltaRegistro* f) {
            teclear(f, "edNombre", "CON FECHAS");
            teclear(f, "edFechaAlta", alta);
            teclear(f, "edFechaNacimiento", nacimiento);
            grabar(f);
        });
        QVERIFY(res.acepta);
        const QVariantMap fila = filaOtra(miembro(tipo).tabla, res.codigo);
        QCOMPARE(fila.value("FECHAALTA"), altaGuardada);
        QCOMPARE(fila.value("FECHA_NACIMIENTO"), nacimientoGuardado);
    }

    // The municipality button: the chosen municipality's province and town (POB, courts
    // POBLACION) and the focus on the postal code; closed without a choice, nothing changes.
    void municipio_data()
    {
        QTest::addColumn<TipoAlta>("tipo");
        QTest::addColumn<bool>("elegir");
        QTest::newRow("contrario") << TipoAlta::Contrario << true;
        QTest::newRow("juzgado") << TipoAlta::Juzgado << true;
        QTest::newRow("sin elegir") << TipoAlta::Organismo << false;
    }
    void municipio()
    {
        QFETCH(TipoAlta, tipo);
        QFETCH(bool, elegir);
        dm->ejecutar("INSERT INTO MUNICIPIOS (DESMUNIINE, DESPROVINCIA, DESPAIS) VALUES ('VILLAPRUEBA DE HENARES', 'MADRID', 'ESPAÑA')");
        prueba::Respuestas r({mrSi});
        bool picker = false;
        QString foco;
        const ResultadoAlta res = alta(tipo, [&](TfrmAltaRegistro* f) {
            teclear(f, "edNombre", "CON MUNICIPIO");
            teclear(f, "edPob", "ANTES");
            prueba::alAparecer<TfrmMunicipio>(
                [elegir](TfrmMunicipio* m) {
                    QTest::keyClicks(m->edBuscar(), "VILLAPRUEBA");
                    if (elegir) QTest::mouseClick(m->btnAceptar(), Qt::LeftButton);
                    else QTest::keyClick(m->edBuscar(), Qt::Key_Escape);
                },
                &picker);
            QTest::mouseClick(hijo<QToolButton>(f, "BitBtn7"), Qt::LeftButton);
            foco = f->focusWidget()->objectName();
            grabar(f);
        });
        QVERIFY(picker);
        QVERIFY(res.acepta);
        const Miembro& m = miembro(tipo);
        const QVariantMap fila = filaOtra(m.tabla, res.codigo);
        QCOMPARE(fila.value(m.poblacion).toString(), elegir ? QStringLiteral("VILLAPRUEBA DE HENARES") : QStringLiteral("ANTES"));
        QCOMPARE(fila.value("PROVINCIA"), elegir ? QVariant("MADRID") : QVariant());
        if (elegir) QCOMPARE(foco, QStringLiteral("edCp"));
    }

    // Tab from the last personal box goes to the IBAN box: studies where the kind has them,
    // otherwise the birth date.
    void tabAlIban_data()
    {
        QTest::addColumn<TipoAlta>("tipo");
        QTest::addColumn<QString>("ultima");
        QTest::newRow("cliente propio") << TipoAlta::ClientePropio << "edNivelEstudios";
        QTest::newRow("contrario") << TipoAlta::Contrario << "edNivelEstudios";
        QTest::newRow("colaborador") << TipoAlta::Colaborador << "edNivelEstudios";
        QTest::newRow("abogado contrario") << TipoAlta::AbogadoContrario << "edFechaNacimiento";
        QTest::newRow("procurador propio") << TipoAlta::ProcuradorPropio << "edFechaNacimiento";
    }
    void tabAlIban()
    {
        QFETCH(TipoAlta, tipo);
        QFETCH(QString, ultima);
        prueba::Respuestas r({mrSi});
        QString foco;
        alta(tipo, [&](TfrmAltaRegistro* f) {
            QLineEdit* e = f->findChild<QLineEdit*>(ultima);
            e->setFocus();
            QTest::keyClick(e, Qt::Key_Tab);
            foco = f->focusWidget()->objectName();
            cancelar(f);
        });
        QCOMPARE(foco, QStringLiteral("ediban"));
    }
};

PLEITORA_QTEST_MAIN(TstAltas)
#include "tst_altas.moc"
