-- Direct-debit remittances: the remittances, their key procedure SP_REMESASBANCARIAS and the link
-- of each invoice to the remittance that holds it (VOLUNTA.CODREMESA_BANCARIA).
--
-- What the database keeps true of them, whoever writes:
--   * an invoice is in at most one remittance, and only in one that exists;
--   * deleting a remittance frees its invoices (they can go into a new remittance), and a
--     remittance already applied (its invoices given as collected) is never deleted.

CREATE GENERATOR GEN_REMESAS_BANCARIAS;

CREATE TABLE REMESAS_BANCARIAS (
  CODIGO INTEGER NOT NULL,
  TEXTO VARCHAR(100),
  FECHACARGO DATE,
  FECHAEMISION DATE,
  APLICADO_DOMI CHAR(1) DEFAULT 'N' NOT NULL,
  CONSTRAINT PK_REMESAS_BANCARIAS PRIMARY KEY (CODIGO),
  CONSTRAINT CK_REMESAS_APLICADO CHECK (APLICADO_DOMI IN ('S', 'N'))
);

-- Invoices that name a remittance from before this table existed keep it: the remittance is
-- recorded (not applied, without dates) so that their link stays and can be deleted to free them.
INSERT INTO REMESAS_BANCARIAS (CODIGO, TEXTO, APLICADO_DOMI)
  SELECT DISTINCT CODREMESA_BANCARIA, 'Remesa ' || CODREMESA_BANCARIA, 'N'
    FROM VOLUNTA WHERE CODREMESA_BANCARIA IS NOT NULL;

ALTER TABLE VOLUNTA ADD CONSTRAINT FK_VOLUNTA_REMESA
  FOREIGN KEY (CODREMESA_BANCARIA) REFERENCES REMESAS_BANCARIAS (CODIGO);

CREATE EXCEPTION E_REMESA_APLICADA_BORRAR
  'No es posible eliminar la remesa porque ya se han aplicado sus cobros';

SET TERM ^ ;

-- The generator starts after the remittances recorded above.
EXECUTE BLOCK AS
DECLARE VARIABLE V_MAXIMO INTEGER;
DECLARE VARIABLE V_SALTO INTEGER;
BEGIN
  SELECT MAX(CODIGO) FROM REMESAS_BANCARIAS INTO :V_MAXIMO;
  IF (V_MAXIMO IS NOT NULL AND V_MAXIMO > GEN_ID(GEN_REMESAS_BANCARIAS, 0)) THEN
    V_SALTO = GEN_ID(GEN_REMESAS_BANCARIAS, V_MAXIMO - GEN_ID(GEN_REMESAS_BANCARIAS, 0));
END^

-- Key procedure of the remittances; its output is named ID. A key some row already has (one
-- written with its own code) is skipped.
CREATE PROCEDURE SP_REMESASBANCARIAS RETURNS (ID INTEGER) AS
BEGIN
  ID = GEN_ID(GEN_REMESAS_BANCARIAS, 1);
  WHILE (EXISTS (SELECT 1 FROM REMESAS_BANCARIAS WHERE CODIGO = :ID)) DO
    ID = GEN_ID(GEN_REMESAS_BANCARIAS, 1);
END^

-- A remittance that is deleted frees its invoices in the same transaction; an applied one stays.
CREATE TRIGGER REMESAS_BANCARIAS_BD FOR REMESAS_BANCARIAS ACTIVE BEFORE DELETE POSITION 0 AS
BEGIN
  IF (OLD.APLICADO_DOMI = 'S') THEN EXCEPTION E_REMESA_APLICADA_BORRAR;
  UPDATE VOLUNTA SET CODREMESA_BANCARIA = NULL WHERE CODREMESA_BANCARIA = OLD.CODIGO;
END^

SET TERM ; ^
