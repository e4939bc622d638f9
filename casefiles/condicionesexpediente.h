// The statements that find case files: the conditions the search dialog (LocalizaExpediente)
// hands to the case list and to the billing browser, and the statement of the query window.
// Everything the user typed travels as a parameter; texts compare whatever their capitals; a
// case file is listed once however many of its parties match.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// What the user asked for. Texts as typed (they are trimmed here); a null code: any.
struct CriteriosExpediente {
    QString numero;      // the number begins with it
    QString ano;         // the year begins with it
    QString refPropia;   // the own reference begins with it
    QString refCliente;  // the client's reference begins with it
    QString autos;       // a court link's case number (ASUNTO) contains it
    QString cliente;     // an own client's name contains it
    QString contrario;   // an opposing party's name contains it
    QVariant tipoAsunto, tipoProcedimiento, tipoExpediente, usuario;
};

// A statement or condition with the values of its :PARAMETERS.
struct SentenciaSQL {
    QString sql;
    QVariantMap parametros;
};

// The pieces LocalizaExpediente returns: over the case files as "s".
struct BusquedaExpedientes {
    QString Condicion;      // " WHERE S.CODIGO > 0" and the field conditions, in their order
    QString CondicionAutos; // the court case-number condition ("" when not asked)
    QString Cliente;        // the names as typed (untrimmed)
    QString Contrario;
    QVariantMap Parametros; // values of the parameters of Condicion and CondicionAutos
};

// Condicion and CondicionAutos of the search dialog: the user (a restricted user's own code
// always, otherwise the chosen user), number, year, references, matter, procedure and case type;
// the court case-number condition when asked.
BusquedaExpedientes CondicionBusquedaExpediente(const CriteriosExpediente& c, const QString& soloSusExpedientes, int codUsuario);

// " and exists (...)" for a court link whose case number contains the text; "" for an empty
// text. Adds its parameter.
QString CondicionAutosExpediente(const QString& autos, QVariantMap& parametros);

// The conditions on the parties' names, " and exists (...)" each, "" for empty texts. Adds their
// parameters.
QString CondicionPartesExpediente(const QString& cliente, const QString& contrario, QVariantMap& parametros);

// The case list's statement after a search: the found case files, newest first.
SentenciaSQL SentenciaListadoBusqueda(const BusquedaExpedientes& b);

// The query window's choices besides the criteria.
enum class EstadoExpedientes { Todos, Pendientes, Cerrados };
enum class OrdenConsultaExpedientes { Numero, Cliente };
struct ConsultaExpedientes {
    CriteriosExpediente criterios;
    EstadoExpedientes estado = EstadoExpedientes::Todos;
    OrdenConsultaExpedientes orden = OrdenConsultaExpedientes::Numero;
    QDate desde, hasta; // opening date (FECHAALTA) range; an invalid date leaves that end open
};

// The query window's statement: every case file that meets the choices (also those without an
// own client), the restricted user's own only, newest first or by the principal client's name.
SentenciaSQL SentenciaConsultaExpedientes(const ConsultaExpedientes& c, const QString& soloSusExpedientes, int codUsuario);

// The statement the query window opens with (every case file, or the restricted user's own).
SentenciaSQL SentenciaConsultaInicial(const QString& soloSusExpedientes, int codUsuario);

// The case list's statement of a type (0: every type) and CERRADO value, restricted to the user's
// own case files when his flag is 'S'; ordered by year and number.
SentenciaSQL SentenciaListadoExpedientes(int tipoExpediente, const QString& cerrado, const QString& soloSusExpedientes,
                                         int codUsuario);
