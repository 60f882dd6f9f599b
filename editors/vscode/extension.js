// Starts qbhost's debug adapter (qbhost dap) for sessions of type qb73k302.
'use strict';
const vscode = require('vscode');

function activate(context) {
  context.subscriptions.push(vscode.debug.registerDebugAdapterDescriptorFactory('qb73k302', {
    createDebugAdapterDescriptor() {
      const settings = vscode.workspace.getConfiguration('qb73k302');
      const args = ['dap'];
      const log = settings.get('adapterLog');
      if (log)
        args.push('--log', log);
      return new vscode.DebugAdapterExecutable(settings.get('qbhostPath') || 'qbhost', args);
    },
  }));
}

function deactivate() {}

module.exports = { activate, deactivate };
