#pragma once

// Fills in the tenant statement's "&E-mail...": the statement as a PDF attachment to the
// tenant's address, through the mail server of the options.
void connectStatementMail();
